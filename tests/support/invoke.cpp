/*
 * Runs the palvane-invoke binary at PALVANE_INVOKE_PATH with the given arguments, collects its
 * stdout and stderr through two pipes, and turns each stdout line into a JSON value. invoke passes
 * a command and its JSON arguments and answers with the last line printed.
 */
#include "invoke.h"

#include <array>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace palvane::testing {
namespace {

// Both pipes are read together with poll, so that the child never blocks on a full stderr pipe
// while stdout is being read; a read of 0 or an error closes that pipe, and the loop ends once
// both are closed.
std::string read_all(int out_fd, int err_fd, std::string& errors) {
  std::string out;
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  int open = 2;
  std::array<char, 65536> buffer;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      throw std::runtime_error("poll failed");
    }
    for (auto& fd : fds) {
      // A closed pipe's fd of -1 is also ignored by poll itself.
      if (fd.fd < 0 || fd.revents == 0) {
        continue;
      }
      const ssize_t n = read(fd.fd, buffer.data(), buffer.size());
      if (n <= 0) {
        close(fd.fd);
        fd.fd = -1;
        --open;
        continue;
      }
      (fd.fd == out_fd ? out : errors).append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  return out;
}

} // namespace

InvokeRun run_invoke(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv_storage = {PALVANE_INVOKE_PATH};
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : argv_storage) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps every pipe end out of the child; the dup2 actions give it fresh descriptors 1
  // and 2, which do not carry the flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must close, or read_all would never see end of file on either pipe.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("could not start palvane-invoke");
  }
  InvokeRun run;
  std::istringstream out(read_all(out_pipe[0], err_pipe[0], run.errors));
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (std::string line; std::getline(out, line);) {
    auto parsed = json::parse_strict(line);
    if (!parsed) {
      throw std::runtime_error("palvane-invoke printed a line that is not JSON: " + line);
    }
    run.lines.push_back(std::move(*parsed));
  }
  return run;
}

json::Value invoke(const std::string& command, const std::string& args_json) {
  InvokeRun run = run_invoke({command, args_json});
  // No JSON line at all throws, with whatever the child wrote to stderr.
  if (run.lines.empty()) {
    throw std::runtime_error("palvane-invoke printed nothing: " + run.errors);
  }
  return run.lines.back();
}

} // namespace palvane::testing
