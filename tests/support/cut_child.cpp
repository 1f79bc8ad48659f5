/*
 * Starts a program with fork and execve in a process group of its own, with stdin and stdout on
 * /dev/null and, when asked, a file size limit with core dumps off. It then lets a test poll a
 * condition while the program runs, kill its whole group, or wait for it to end. ended_ holds
 * "exit N" or "signal N" once reap has collected the child. wait_for_end and kill_group reap only
 * while it is empty, and the destructor kills only then.
 */
#include "cut_child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace palvane::testing {

CutChild::CutChild(const std::vector<std::string>& argv, Limits limits) {
  // execve takes non-const char pointers, so the strings are copied; the pointers into storage
  // stay valid in the child after the fork.
  std::vector<std::string> storage = argv;
  std::vector<char*> args;
  for (auto& arg : storage) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);
  // fork and exec rather than posix_spawn, which cannot set limits; only async-signal-safe calls
  // between the two.
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The child leads a new group whose id is its pid, so kill(-pid_) reaches it and whatever it
    // starts later in that group.
    setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    // Both limits apply only when file_size is set; without one, the child inherits this process's
    // limits.
    if (limits.file_size) {
      const rlimit size{*limits.file_size, *limits.file_size};
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_FSIZE, &size);
      setrlimit(RLIMIT_CORE, &no_core);
    }
    execve(args[0], args.data(), environ);
    // Reached only when execve fails; _exit leaves without running this process's atexit handlers
    // or flushing its copied stdio buffers.
    _exit(127);
  }
  // Set from both sides, so that the group exists whichever runs first.
  setpgid(pid_, pid_);
}

CutChild::~CutChild() {
  if (!ended_) {
    kill_group();
  }
}

std::optional<std::string> CutChild::reap(bool wait) {
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG, waitpid gives 0 while the child still runs; that, or any error but EINTR, leaves
  // the end unknown.
  if (got != pid_) {
    return std::nullopt;
  }
  // An exit with code 3 gives "exit 3"; death by SIGKILL gives "signal 9".
  return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                           : "signal " + std::to_string(WTERMSIG(status));
}

bool CutChild::wait_until(const std::function<bool()>& reached) {
  while (!ended_) {
    if (reached()) {
      return true;
    }
    // Each round reaps without waiting, so a child that has ended stops the loop and the caller
    // learns that the condition never held while it ran.
    ended_ = reap(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void CutChild::kill_group() {
  ::kill(-pid_, SIGKILL);
  if (!ended_) {
    ended_ = reap(true);
  }
}

std::string CutChild::wait_for_end() {
  if (!ended_) {
    ended_ = reap(true);
  }
  return ended_.value_or("not reaped");
}

} // namespace palvane::testing
