#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

namespace palvane::shell {

// Runs each task on a worker thread. A task that blocks (a network wait, a child process) never
// holds up another: when no worker is idle a new one starts. Idle workers end after a while.
class TaskRuntime {
public:
  using Task = std::function<void()>;

  // A worker that has just finished stays awake for `awake_wait` before it sleeps: the next call of
  // a series then starts without a wake-up, which on a loaded machine costs more than the call.
  explicit TaskRuntime(std::chrono::milliseconds idle_linger = std::chrono::seconds(30),
                       std::chrono::microseconds awake_wait = std::chrono::microseconds(200));
  // Waits for every task already started or queued to finish.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Refused, with the system's reason, when the task needs a new thread and none can start.
  [[nodiscard]] std::expected<void, std::string> spawn(Task task);

  // For tests and benchmarks: workers alive right now.
  std::size_t worker_count() const;

private:
  void work();
  // Called with the lock held and no task queued; false once the worker should end.
  bool wait_for_task(std::unique_lock<std::mutex>& lock);

  const std::chrono::milliseconds idle_linger_;
  const std::chrono::microseconds awake_wait_;
  mutable std::mutex mutex_;
  std::condition_variable task_ready_;
  std::condition_variable worker_ended_;
  std::deque<Task> queue_;
  // The queue's length, for a worker that watches it without the lock.
  std::atomic<std::size_t> queued_ = 0;
  std::size_t workers_ = 0;
  std::size_t idle_ = 0;
  std::atomic<bool> stopping_ = false;
};

} // namespace palvane::shell
