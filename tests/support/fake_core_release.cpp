/*
 * Builds the files a test needs for a fake Core: a copy of the fixture tree with its knobs in
 * lib/behaviour.json, a source checkout around such a copy, and an sh script standing in for
 * node.exe. run_fake_cli runs the fake CLI under a given node with the home passed as argument and
 * as PALVANE_HOME. FakeCoreTask watches the task Palvane of a WindowsRoot: wait_for_pids polls
 * palvane.pid beside the service script and remembers each pid, and the destructor ends the task
 * through the root's schtasks.exe, then waits for every remembered or recorded pid to go.
 * FakeCoreInstall lays out a release, links lib/current to it and runs the CLI's install from
 * there.
 */
#include "fake_core_release.h"

#include "platform/linux/process_tree.h"
#include "test_files.h"

#include "json/strict_json.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace palvane::testing {
namespace {

const std::filesystem::path kFixture =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "core";

// The text the fixture reads under "api"; the empty string is reached only by a value outside the
// three enumerators.
const char* api_line_knob(ReleaseBehaviour::ApiLine line) {
  switch (line) {
  case ReleaseBehaviour::ApiLine::Version:
    return "version";
  case ReleaseBehaviour::ApiLine::Current:
    return "current";
  case ReleaseBehaviour::ApiLine::Beside:
    return "beside";
  }
  return "";
}

using ::palvane::testing::write_file;

using ::palvane::testing::read_file;

// The text in single quotes for sh, where nothing inside is special but the quote itself.
std::string sh_quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Each quote closes the quoted run, adds an escaped quote and reopens the run: it's becomes
    // 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Polls until the condition holds or the time is up; for what other processes do.
template <typename Condition> bool wait_until(Condition condition, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  // The deadline is checked only after a failed check, so a condition that already holds returns
  // true at once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

} // namespace

void make_fake_release(const std::filesystem::path& folder, const ReleaseBehaviour& behaviour) {
  std::filesystem::create_directories(folder);
  // overwrite_existing lets a folder be laid out again; files there that the fixture lacks stay in
  // place.
  std::filesystem::copy(kFixture, folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  // exit_delay is written as its count of milliseconds.
  const json::Value knobs = {{"version", behaviour.version},
                             {"port", behaviour.port},
                             {"api", api_line_knob(behaviour.api)},
                             {"conhost", behaviour.conhost},
                             {"env", behaviour.env_line},
                             {"detached", behaviour.api_detached},
                             {"exitDelay", behaviour.exit_delay.count()}};
  write_file(folder / "lib" / "behaviour.json", json::to_compact_text(knobs) + "\n");
}

std::string node_wrapper_script(const std::filesystem::path& self, const NodeWrapper& wrapper) {
  std::string answer;
  switch (wrapper.answer) {
  case NodeWrapper::AbiAnswer::printed:
    // printed answers the ABI and exits 0, printed_with_exit_1 prints it but exits 1, silent
    // prints nothing; each ends the script before it reaches the real node.
    answer = "  printf '%s\\n' " + sh_quoted(wrapper.abi) + "\n  exit 0\n";
    break;
  case NodeWrapper::AbiAnswer::printed_with_exit_1:
    answer = "  printf '%s\\n' " + sh_quoted(wrapper.abi) + "\n  exit 1\n";
    break;
  case NodeWrapper::AbiAnswer::silent:
    answer = "  exit 0\n";
    break;
  }
  // When query_log is set, each ABI query first appends the wrapper's own path to that file as a
  // line.
  const std::string log = wrapper.query_log
                              ? "  printf '%s\\n' " + sh_quoted(self.string()) + " >> " +
                                    sh_quoted(wrapper.query_log->string()) + "\n"
                              : "";
  return "#!/bin/sh\n"
         "# node.exe for tests: reports its own Node ABI, runs the real node otherwise.\n"
         "if [ \"$#\" = 2 ] && [ \"$1\" = -p ] && [ \"$2\" = process.versions.modules ]; then\n" +
         log + answer +
         "fi\n"
         "export FAKE_NODE_EXE=" +
         sh_quoted(self.string()) +
         "\n"
         "exec /usr/bin/node \"$@\"\n";
}

void make_node_wrapper(const std::filesystem::path& file, const NodeWrapper& wrapper) {
  // The path is made absolute first, so FAKE_NODE_EXE and the query log name the wrapper whatever
  // the working directory.
  write_file(file, node_wrapper_script(std::filesystem::absolute(file), wrapper));
  using std::filesystem::perms;
  std::filesystem::permissions(file, perms::owner_all | perms::group_read | perms::group_exec |
                                         perms::others_read | perms::others_exec);
}

void make_node_wrapper(const std::filesystem::path& file, std::string_view abi) {
  NodeWrapper wrapper;
  wrapper.abi = abi;
  make_node_wrapper(file, wrapper);
}

std::filesystem::path make_fake_checkout(const std::filesystem::path& folder, CheckoutMark mark,
                                         ReleaseBehaviour behaviour) {
  const std::filesystem::path package = folder / "packages" / "api";
  // behaviour is a copy, so forcing the Beside line leaves the caller's value untouched.
  behaviour.api = ReleaseBehaviour::ApiLine::Beside;
  make_fake_release(package, behaviour);
  switch (mark) {
  case CheckoutMark::GitFile:
    // As in a linked worktree, where .git is a file naming the repository.
    write_file(folder / ".git", "gitdir: /src/core/.git/worktrees/core\n");
    break;
  case CheckoutMark::PackageFiles:
    write_file(folder / "package.json",
               "{\"name\":\"palvane-core\",\"private\":true,\"workspaces\":[\"packages/*\"]}\n");
    write_file(package / "package.json", "{\"name\":\"@palvane/api\",\"type\":\"module\"}\n");
    break;
  }
  return package / "lib" / "cli.mjs";
}

std::filesystem::path fake_service_script(const std::filesystem::path& home) {
  return home / "service" / "palvane-service.mjs";
}

platform::ChildRun run_fake_cli(const std::filesystem::path& node, const std::filesystem::path& cli,
                                const std::filesystem::path& home,
                                const std::vector<std::string>& arguments) {
  platform::ChildCommand command;
  command.program = node;
  command.arguments = {cli.string(), "--home", home.string()};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  // The home is passed both on the command line and as PALVANE_HOME; NO_COLOR is set as well.
  command.added_environment = {{"PALVANE_HOME", home.string()}, {"NO_COLOR", "1"}};
  command.time_limit = std::chrono::seconds(60);
  auto run = platform::run_child(command);
  // Only a failure to run throws; a CLI that exits with an error is returned to the caller as it
  // is.
  if (!run) {
    throw std::runtime_error("cannot run " + node.string() + ": " + run.error());
  }
  return *run;
}

const std::vector<std::string>& fake_install_arguments() {
  static const std::vector<std::string> arguments{"install", "--method", "windows-task", "--yes"};
  return arguments;
}

FakeCoreTask::FakeCoreTask(const WindowsRoot& root, std::filesystem::path home)
    : windows_root_(root.root()), home_(std::move(home)) {}

FakeCoreTask::~FakeCoreTask() {
  // /End kills the instance's whole process group; a process that left it is caught below.
  platform::ChildCommand end;
  end.program = windows_root_ / "System32" / "schtasks.exe";
  end.arguments = {"/End", "/TN", "Palvane"};
  end.added_environment = {{"SystemRoot", windows_root_.string()}};
  // Whatever schtasks answers, the pid checks below still run.
  [[maybe_unused]] const auto ended = platform::run_child(end);

  // seen_pids_ covers pids whose palvane.pid a test has since removed; sort and unique drop the
  // duplicates when the file still names them.
  std::vector<int> pids = seen_pids_;
  if (const auto recorded = read_pids()) {
    pids.insert(pids.end(), {recorded->api, recorded->supervisor});
  }
  std::ranges::sort(pids);
  pids.erase(std::ranges::unique(pids).begin(), pids.end());
  for (const int pid : pids) {
    const auto gone = [pid] {
      return !platform::process_is_running(pid);
    };
    // A pid of 0 stands for a member absent from palvane.pid and is skipped, since kill(0) would
    // signal this process's own group; a pid still running after 10 s is killed and fails the
    // test.
    if (pid > 0 && !wait_until(gone, std::chrono::seconds(10))) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "process " << pid << " of the fake Core outlived its task";
    }
  }
}

std::optional<CorePids> FakeCoreTask::read_pids() const {
  // palvane.pid lies beside the service script in home/service; text that does not parse as a JSON
  // object counts as no file yet, and absent members read as 0.
  const auto value =
      json::parse_strict(read_file(fake_service_script(home_).parent_path() / "palvane.pid"));
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  return CorePids{value->value("api", 0), value->value("supervisor", 0),
                  value->value<std::uint16_t>("port", 0)};
}

CorePids FakeCoreTask::wait_for_pids() const {
  std::optional<CorePids> pids;
  // The lambda keeps the last read in pids, so a success leaves the values that were found.
  if (!wait_until([&] { return (pids = read_pids()).has_value(); }, std::chrono::seconds(30))) {
    const auto log = windows_root_ / "System32" / "LogFiles" / "Tasks" / "palvane.log";
    // On timeout, the task's log under the Windows root goes into the message.
    throw std::runtime_error("the fake Core's service wrote no palvane.pid; its task's log:\n" +
                             read_file(log));
  }
  seen_pids_.insert(seen_pids_.end(), {pids->api, pids->supervisor});
  return *pids;
}

FakeCoreInstall::FakeCoreInstall(const WindowsRoot& root, const std::filesystem::path& home,
                                 const ReleaseBehaviour& behaviour,
                                 const std::filesystem::path& node)
    : task_(root, home), release_(home / "lib" / behaviour.version) {
  make_fake_release(release_, behaviour);
  const std::filesystem::path current = home / "lib" / "current";
  // The CLI runs through the lib/current link rather than the versioned folder; creating the link
  // throws if lib/current already exists.
  std::filesystem::create_directory_symlink(release_, current);
  const auto run = run_fake_cli(node, current / "lib" / "cli.mjs", home, fake_install_arguments());
  if (!run.succeeded()) {
    throw std::runtime_error("the fake Core's install failed: " + run.standard_error);
  }
}

} // namespace palvane::testing
