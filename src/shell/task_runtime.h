#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace palvane::shell {

// Runs each task on a worker thread. A task that blocks (a network wait, a child process) never
// holds up another: when no worker is idle a new one starts. Idle workers end after a while.
class TaskRuntime {
public:
  using Task = std::function<void()>;

  explicit TaskRuntime(std::chrono::milliseconds idle_linger = std::chrono::seconds(30));
  // Waits for every task already started or queued to finish.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(Task task);

  // For tests and benchmarks: workers alive right now.
  std::size_t worker_count() const;

private:
  void work();

  const std::chrono::milliseconds idle_linger_;
  mutable std::mutex mutex_;
  std::condition_variable task_ready_;
  std::condition_variable worker_ended_;
  std::deque<Task> queue_;
  std::size_t workers_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

} // namespace palvane::shell
