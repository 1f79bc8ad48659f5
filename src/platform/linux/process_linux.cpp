#include "platform/linux/descriptor.h"
#include "platform/linux/process_tree.h"
#include "platform/linux/spawn_setup.h"
#include "platform/process.h"
#include "platform/system_error_text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace palvane::platform {

namespace {

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

std::expected<Pipe, int> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return std::unexpected(errno);
  }
  return Pipe{Descriptor(fds[0]), Descriptor(fds[1])};
}

// The caller's environment with the added variables put in place of any of the same name.
std::vector<std::string> child_environment(const ChildCommand& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced =
        std::any_of(command.added_environment.begin(), command.added_environment.end(),
                    [&](const auto& added) { return added.first == name; });
    if (!replaced) {
      entries.emplace_back(text);
    }
  }
  for (const auto& [name, value] : command.added_environment) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) {
    result.push_back(text.data());
  }
  result.push_back(nullptr);
  return result;
}

// Keeps the end of a stream: the front is dropped in large steps so appending stays cheap.
void append_capped(std::string& buffer, const char* data, std::size_t size) {
  buffer.append(data, size);
  if (buffer.size() > 2 * kCapturedOutputLimit) {
    buffer.erase(0, buffer.size() - kCapturedOutputLimit);
  }
}

void trim_to_cap(std::string& buffer) {
  if (buffer.size() > kCapturedOutputLimit) {
    buffer.erase(0, buffer.size() - kCapturedOutputLimit);
  }
}

std::uint32_t exit_code_of(int status) {
  if (WIFEXITED(status)) {
    return static_cast<std::uint32_t>(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  }
  return 1;
}

// Sets up descriptors, folder, process group and signals for the child; an errno on failure.
int prepare(SpawnSetup& setup, const ChildCommand& command, const Pipe& out, const Pipe& err,
            const std::string& folder) {
  posix_spawn_file_actions_t* actions = setup.actions();
  int rc = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) {
    rc = posix_spawn_file_actions_adddup2(actions, out.write_end.get(), 1);
  }
  if (rc == 0) {
    rc = posix_spawn_file_actions_adddup2(actions, err.write_end.get(), 2);
  }
  if (rc == 0) {
    // Whatever else this process has open, also without close-on-exec, stays out of the child.
    rc = posix_spawn_file_actions_addclosefrom_np(actions, 3);
  }
  if (rc == 0 && command.working_folder) {
    rc = posix_spawn_file_actions_addchdir_np(actions, folder.c_str());
  }
  if (rc != 0) {
    return rc;
  }
  posix_spawnattr_t* attributes = setup.attributes();
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  // Its own process group, so that descendants can be killed with it at the time limit; default
  // signal handling and no blocked signals, whatever this process has set up.
  rc = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) {
    rc = posix_spawnattr_setpgroup(attributes, 0);
  }
  if (rc == 0) {
    rc = posix_spawnattr_setsigmask(attributes, &no_signals);
  }
  if (rc == 0) {
    rc = posix_spawnattr_setsigdefault(attributes, &all_signals);
  }
  return rc;
}

// The system reads each text up to a NUL, so the child would get other arguments than asked.
bool holds_nul(const ChildCommand& command) {
  const auto has_nul = [](std::string_view text) {
    return text.find('\0') != text.npos;
  };
  return has_nul(command.program.native()) || std::ranges::any_of(command.arguments, has_nul) ||
         (command.verbatim_tail && has_nul(*command.verbatim_tail)) ||
         std::ranges::any_of(command.added_environment, [&](const auto& variable) {
           return has_nul(variable.first) || has_nul(variable.second);
         });
}

void kill_child(pid_t pid, bool exited) {
  // The child is not reaped yet, so its id and its process group id cannot have been reused.
  if (!exited) {
    kill_process_tree(pid);
  }
  kill(-pid, SIGKILL);
}

} // namespace

std::expected<ChildRun, std::string> run_child(const ChildCommand& command) {
  if (holds_nul(command)) {
    return std::unexpected(system_error_text(EINVAL));
  }
  auto out = make_pipe();
  if (!out) {
    return std::unexpected(system_error_text(out.error()));
  }
  auto err = make_pipe();
  if (!err) {
    return std::unexpected(system_error_text(err.error()));
  }

  // A relative program path means the caller's folder, not the child's working folder.
  std::filesystem::path program = command.program;
  if (program.is_relative() && program.has_parent_path()) {
    program = std::filesystem::absolute(program);
  }
  std::vector<std::string> argument_texts{program.string()};
  argument_texts.insert(argument_texts.end(), command.arguments.begin(), command.arguments.end());
  if (command.verbatim_tail) {
    argument_texts.push_back(*command.verbatim_tail);
  }
  std::vector<std::string> environment_texts = child_environment(command);
  std::vector<char*> argv = pointers(argument_texts);
  std::vector<char*> envp = pointers(environment_texts);
  const std::string folder = command.working_folder ? command.working_folder->string() : "";

  SpawnSetup setup;
  if (const int rc = prepare(setup, command, *out, *err, folder); rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  pid_t pid = 0;
  // A bare name is looked up on the search path; a path with a separator is used as it is.
  const int rc = posix_spawnp(&pid, argument_texts.front().c_str(), setup.actions(),
                              setup.attributes(), argv.data(), envp.data());
  out->write_end.reset();
  err->write_end.reset();
  if (rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  // Raw system call: glibc 2.36's <sys/pidfd.h> cannot be used from C++.
  Descriptor exit_notice(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));

  const auto deadline = std::chrono::steady_clock::now() + command.time_limit;
  ChildRun run;
  bool exited = false;
  std::string* buffers[] = {&run.standard_output, &run.standard_error};
  Descriptor* streams[] = {&out->read_end, &err->read_end};
  char chunk[65536];
  while (streams[0]->open() || streams[1]->open() || !exited) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill_child(pid, exited);
      run.stopped_at_time_limit = true;
      break;
    }
    pollfd fds[3] = {{streams[0]->get(), POLLIN, 0},
                     {streams[1]->get(), POLLIN, 0},
                     {exited ? -1 : exit_notice.get(), POLLIN, 0}};
    // Without a process descriptor the exit is checked on a short cycle instead.
    const int wait_ms = exit_notice.open()
                            ? static_cast<int>(std::min<long long>(left.count(), 60000))
                            : static_cast<int>(std::min<long long>(left.count(), 50));
    if (poll(fds, 3, wait_ms) < 0 && errno != EINTR) {
      const int error = errno;
      kill_child(pid, exited);
      waitpid(pid, nullptr, 0);
      return std::unexpected(system_error_text(error));
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
        if (got > 0) {
          append_capped(*buffers[i], chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          streams[i]->reset();
        }
      }
    }
    if (!exited) {
      siginfo_t info{};
      // WNOWAIT leaves the child unreaped until the end, keeping its ids from being reused.
      exited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = run.stopped_at_time_limit ? 128u + SIGKILL : exit_code_of(status);
  trim_to_cap(run.standard_output);
  trim_to_cap(run.standard_error);
  return run;
}

} // namespace palvane::platform
