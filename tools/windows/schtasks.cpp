// Task Scheduler: /Create (as Core's installer registers its service), /Run, /End, /Delete and
// /Query for tasks in the root folder.
#include "options.h"
#include "platform/linux/process_tree.h"
#include "task_store.h"
#include "tools.h"
#include "windows_arguments.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>

namespace palvane::tools {

namespace {

// This message is shared by /Run, /End, /Delete and /Query, both for an invalid name and for a
// task with no file.
constexpr const char* kNotFound = "ERROR: The system cannot find the file specified.";

// Prints the message to stderr with a CRLF line end and answers exit code 1, so callers can write
// return error(...).
int error(std::string_view text) {
  print_line(stderr, text);
  return 1;
}

// root_task_name throws a Refusal for a name in another folder and answers nothing for a name that
// is not valid on Windows.
std::optional<std::string> name_option(const Options& options) {
  return root_task_name(options.required("/tn"));
}

// The checks run in order: name, schedule, run level, existing task, then /TR. The file is written
// only after all of them pass, so a refused call leaves an existing task unchanged.
int create(const TaskStore& store, const Options& options) {
  const auto name = name_option(options);
  if (!name) {
    return error("ERROR: The filename, directory name, or volume label syntax is incorrect.");
  }
  if (!iequals(options.required("/sc"), "ONLOGON")) {
    refuse("only /SC ONLOGON is supported");
  }
  // When /RL is absent it counts as LIMITED. It is matched without regard to case and stored in
  // upper case.
  const std::string run_level = ascii_lower(options.optional("/rl").value_or("LIMITED"));
  if (run_level != "limited" && run_level != "highest") {
    refuse("/RL must be LIMITED or HIGHEST");
  }
  // The store files tasks under their lower-case name, so "MyTask" and "mytask" collide here. Only
  // /F lets the new definition replace the old one.
  const auto existing = store.load(*name);
  if (existing && !options.has("/f")) {
    return error("ERROR: Cannot create a file when that file already exists.");
  }
  // The program keeps its quotes. For the /TR value "C:\a b\x.exe" -q, the program is "C:\a
  // b\x.exe" with its quotes, and the arguments are -q.
  const ProgramAndArguments action = split_program(options.required("/tr"));
  if (action.program.empty()) {
    refuse("/TR names no program");
  }
  TaskDefinition task;
  task.name = *name;
  task.execute = action.program;
  // An empty argument text is stored as no arguments, which the PowerShell query reports as null.
  if (!action.arguments.empty()) {
    task.arguments = action.arguments;
  }
  task.schedule = "ONLOGON";
  task.run_level = run_level == "highest" ? "HIGHEST" : "LIMITED";
  // A running instance goes on running when its task is replaced.
  task.instance = existing ? existing->instance : std::nullopt;
  store.save(task);
  fmt::print("SUCCESS: The scheduled task \"{}\" has successfully been created.\r\n", *name);
  return 0;
}

// Answers the current UTC time in the form year-month-dayThour:minute:secondZ, which marks the
// entries of the task log.
std::string now_text() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Starts the action as its own session with output to the task's log; answers the instance.
std::optional<TaskInstance> start_instance(const TaskStore& store, const TaskDefinition& task) {
  const std::filesystem::path log = store.log_path(task.name);
  // The log folder may not exist yet, so it is created before the file is opened.
  std::filesystem::create_directories(log.parent_path());
  // Append mode makes each run add to the earlier output. O_CLOEXEC keeps the descriptor out of
  // the child except as the stdout and stderr copies made below.
  const int log_fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (log_fd < 0) {
    throw std::runtime_error("cannot open " + log.string());
  }
  // argv[0] is the program with one pair of surrounding quotes removed. The stored argument line
  // is split by Windows rules.
  std::vector<std::string> argument_texts{unquote_program(task.execute)};
  if (task.arguments) {
    for (std::string& argument : split_windows_arguments(*task.arguments)) {
      argument_texts.push_back(std::move(argument));
    }
  }
  // argv points into the strings of argument_texts, so that vector must stay alive and unchanged
  // until posix_spawnp returns.
  std::vector<char*> argv;
  for (std::string& text : argument_texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  const std::string header =
      fmt::format("--- {} start: {} {}\n", now_text(), task.execute, task.arguments.value_or(""));
  // The header is written before the spawn so that it comes before any output of the child.
  [[maybe_unused]] ssize_t written = write(log_fd, header.data(), header.size());

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // In the child, stdin reads /dev/null and stdout and stderr go to the log. Every descriptor from
  // 3 up is closed, and the working folder is System32.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addchdir_np(&actions, store.working_folder().c_str());
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  // SETSID makes the child lead a new session and process group, which /End relies on when it
  // signals -pid. An empty mask and default handlers for every signal stop blocked or ignored
  // signals from being inherited.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  pid_t pid = 0;
  // posix_spawnp searches PATH when argv[0] contains no slash.
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // A failed start answers no instance. /Run saves that, so /Query then reports the task as Ready.
  if (rc != 0) {
    // As on Windows, /Run still reports that it tried; the task's log tells what went wrong.
    const std::string failure =
        fmt::format("--- {} cannot start: {}\n", now_text(), std::strerror(rc));
    written = write(log_fd, failure.data(), failure.size());
    close(log_fd);
    return std::nullopt;
  }
  close(log_fd);
  // The start time is recorded so instance_running can tell this process from a later one that
  // reuses the id. It is 0 when the stat cannot be read.
  const auto stat = platform::read_process_stat(pid);
  return TaskInstance{pid, stat ? stat->start_time : 0};
}

int run(const TaskStore& store, const Options& options) {
  const auto name = name_option(options);
  auto task = name ? store.load(*name) : std::nullopt;
  if (!task) {
    return error(kNotFound);
  }
  // Like the default policy of Task Scheduler: no second instance while one runs.
  if (!task->instance || !instance_running(*task->instance)) {
    // This saves the new instance, or clears it when the start failed.
    task->instance = start_instance(store, *task);
    store.save(*task);
  }
  // The success line is printed whether a new instance started, one was already running, or the
  // start failed.
  fmt::print("SUCCESS: Attempted to run the scheduled task \"{}\".\r\n", task->name);
  return 0;
}

int end(const TaskStore& store, const Options& options) {
  const auto name = name_option(options);
  auto task = name ? store.load(*name) : std::nullopt;
  if (!task) {
    return error(kNotFound);
  }
  if (!task->instance || !instance_running(*task->instance)) {
    return error(fmt::format("ERROR: The scheduled task \"{}\" is not running.", task->name));
  }
  // The instance leads its own session and process group; processes that left it stay.
  const pid_t pid = task->instance->pid;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  // Waits at most 200 × 10 ms = 2 seconds. The instance is then cleared and saved even if the
  // process has not yet gone.
  for (int waited = 0; waited < 200 && instance_running(*task->instance); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  task->instance.reset();
  store.save(*task);
  fmt::print("SUCCESS: The scheduled task \"{}\" has been terminated successfully.\r\n",
             task->name);
  return 0;
}

int remove(const TaskStore& store, const Options& options) {
  // The real tool would prompt for confirmation here, so only the /F form is accepted.
  if (!options.has("/f")) {
    refuse("/Delete without /F would ask for confirmation");
  }
  const auto name = name_option(options);
  const auto task = name ? store.load(*name) : std::nullopt;
  // The task is loaded first so the message shows the name with its stored letter case. remove
  // answers false if the file is already gone.
  if (!task || !store.remove(*name)) {
    return error(kNotFound);
  }
  fmt::print("SUCCESS: The scheduled task \"{}\" was successfully deleted.\r\n", task->name);
  return 0;
}

int query(const TaskStore& store, const Options& options) {
  // When /FO is absent the format is TABLE. Any letter case is accepted.
  const std::string format = ascii_lower(options.optional("/fo").value_or("TABLE"));
  if (format != "table" && format != "list" && format != "csv") {
    refuse("/FO must be TABLE, LIST or CSV");
  }
  const bool header = !options.has("/nh");
  if (!header && format == "list") {
    refuse("/NH is only valid for TABLE and CSV formats");
  }
  const auto name = name_option(options);
  const auto task = name ? store.load(*name) : std::nullopt;
  if (!task) {
    return error(kNotFound);
  }
  // The status is Running only while the recorded process id still belongs to the same live
  // process. After a crash or a reboot it reads Ready.
  const char* status = task->instance && instance_running(*task->instance) ? "Running" : "Ready";
  if (format == "csv") {
    if (header) {
      fmt::print("\"TaskName\",\"Next Run Time\",\"Status\"\r\n");
    }
    // The root folder's backslash prefixes the name, for example "\MyTask","N/A","Ready".
    fmt::print("\"\\{}\",\"N/A\",\"{}\"\r\n", task->name, status);
    return 0;
  }
  fmt::print("\r\nFolder: \\\r\n");
  if (format == "list") {
    // The buffer is zeroed and one byte is held back, so the host name stays NUL-terminated even
    // if gethostname truncates it without a terminator.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    fmt::print("HostName:      {}\r\nTaskName:      \\{}\r\nNext Run Time: N/A\r\n"
               "Status:        {}\r\nLogon Mode:    Interactive only\r\n",
               host, task->name, status);
    return 0;
  }
  if (header) {
    // The columns are padded to widths of 40, 22 and 15, with a row of = signs under each heading.
    fmt::print("{:<40} {:<22} {:<15}\r\n{} {} {}\r\n", "TaskName", "Next Run Time", "Status",
               std::string(40, '='), std::string(22, '='), std::string(15, '='));
  }
  fmt::print("{:<40} {:<22} {:<15}\r\n", task->name, "N/A", status);
  return 0;
}

} // namespace

int schtasks(const Invocation& call) {
  if (call.arguments.empty()) {
    refuse("a verb such as /Create is required");
  }
  using Spec = Options::Spec;
  // Each verb has its own option list, so an option valid only for another verb, such as /F with
  // /Run, is refused while parsing.
  static constexpr std::array<Spec, 5> create_specs{
      {{"/tn", true}, {"/tr", true}, {"/sc", true}, {"/rl", true}, {"/f", false}}};
  static constexpr std::array<Spec, 1> name_specs{{{"/tn", true}}};
  static constexpr std::array<Spec, 2> delete_specs{{{"/tn", true}, {"/f", false}}};
  static constexpr std::array<Spec, 3> query_specs{{{"/tn", true}, {"/fo", true}, {"/nh", false}}};
  // The verb is the first argument and is matched without regard to case. The remaining arguments
  // are the verb's options.
  const std::string verb = ascii_lower(call.arguments.front());
  const std::span<const std::string> rest(call.arguments.begin() + 1, call.arguments.end());
  using Action = int (*)(const TaskStore&, const Options&);
  Action action = nullptr;
  std::span<const Spec> specs;
  if (verb == "/create") {
    action = create;
    specs = create_specs;
  } else if (verb == "/run") {
    action = run;
    specs = name_specs;
  } else if (verb == "/end") {
    action = end;
    specs = name_specs;
  } else if (verb == "/delete") {
    action = remove;
    specs = delete_specs;
  } else if (verb == "/query") {
    action = query;
    specs = query_specs;
  } else {
    refuse("the verb must be /Create, /Run, /End, /Delete or /Query");
  }
  // Options and the root folder are checked before the store exists, so a refused call never
  // creates or locks the Tasks folder.
  const Options options(rest, specs);
  const TaskStore store(windows_root(call));
  // The store, and with it the folder lock, lives until the action returns.
  return action(store, options);
}

} // namespace palvane::tools
