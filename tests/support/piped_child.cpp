/*
 * Spawns a helper with its standard input and output on pipes and reads its output line by line.
 * On destruction it ends the helper by closing its input, and kills it if it is still running 10
 * seconds later. release() gives up the pipe ends and the pid, so the helper outlives the object.
 */
#include "piped_child.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace palvane::testing {

PipedChild::PipedChild(const std::vector<std::string>& argv) {
  int in_pipe[2], out_pipe[2];
  // O_CLOEXEC keeps the spawned program from inheriting the pipe ends. The dup2 copies at
  // descriptors 0 and 1 do not carry the flag, so those are the only ends the child keeps.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    throw std::runtime_error("pipe failed");
  }
  // Copied so that arg.data() yields the non-const char* that posix_spawnp takes.
  std::vector<std::string> storage = argv;
  std::vector<char*> args;
  for (auto& arg : storage) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  const int spawned = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If this process kept out_pipe[1] open, read() would never report end of file after the child
  // ends, because a writer would remain.
  close(in_pipe[0]);
  close(out_pipe[1]);
  input_ = in_pipe[1];
  output_ = out_pipe[0];
  if (spawned != 0) {
    close(input_);
    close(output_);
    throw std::runtime_error("could not start " + argv.front());
  }
}

PipedChild::~PipedChild() {
  if (input_ >= 0) {
    close(input_);
  }
  if (output_ >= 0) {
    close(output_);
  }
  if (pid_ <= 0) {
    return;
  }
  using namespace std::chrono;
  const auto give_up = steady_clock::now() + seconds(10);
  // Checks every 10 ms whether the child has ended. After 10 seconds it kills the child and reaps
  // it; closing the input above is what asks the child to end.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (steady_clock::now() > give_up) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

std::string PipedChild::read_line() {
  for (;;) {
    // A line split across reads is assembled here. For example, buffered_ holding "ab\ncd" returns
    // "ab" and keeps "cd" for the next call.
    if (const auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n <= 0) {
      throw std::runtime_error("the helper process ended its output early");
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

void PipedChild::release() {
  // Both pipe ends stay open in this process; the kernel closes them when the process ends.
  input_ = -1;
  output_ = -1;
  // With pid_ at -1 the destructor neither waits for the child nor kills it.
  pid_ = -1;
}

} // namespace palvane::testing
