#include "shell/task_runtime.h"

#include <thread>

namespace palvane::shell {

TaskRuntime::TaskRuntime(std::chrono::milliseconds idle_linger) : idle_linger_(idle_linger) {}

TaskRuntime::~TaskRuntime() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  task_ready_.notify_all();
  worker_ended_.wait(lock, [this] { return workers_ == 0; });
}

void TaskRuntime::spawn(Task task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ >= queue_.size()) {
    task_ready_.notify_one();
    return;
  }
  // Detached: the destructor waits on the worker count instead of joining.
  std::thread([this] { work(); }).detach();
  ++workers_;
}

std::size_t TaskRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_;
}

void TaskRuntime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) {
        break;
      }
      ++idle_;
      const bool woken =
          task_ready_.wait_for(lock, idle_linger_, [this] { return !queue_.empty() || stopping_; });
      --idle_;
      if (!woken) {
        break;
      }
      continue;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    task = nullptr; // release what the task captured before the runtime may be gone
    lock.lock();
  }
  --workers_;
  worker_ended_.notify_all();
}

} // namespace palvane::shell
