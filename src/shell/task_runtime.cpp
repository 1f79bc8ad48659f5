#include "shell/task_runtime.h"

#include "platform/system_error_text.h"

#include <system_error>
#include <thread>

namespace palvane::shell {

TaskRuntime::TaskRuntime(std::chrono::milliseconds idle_linger,
                         std::chrono::microseconds awake_wait)
    : idle_linger_(idle_linger), awake_wait_(awake_wait) {}

TaskRuntime::~TaskRuntime() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  task_ready_.notify_all();
  worker_ended_.wait(lock, [this] { return workers_ == 0; });
}

std::expected<void, std::string> TaskRuntime::spawn(Task task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  queued_.store(queue_.size(), std::memory_order_release);
  if (idle_ >= queue_.size()) {
    task_ready_.notify_one();
    return {};
  }
  try {
    // Detached: the destructor waits on the worker count instead of joining.
    std::thread([this] { work(); }).detach();
  } catch (const std::system_error& error) {
    // No worker can have taken it meanwhile: they all need the lock held here.
    queue_.pop_back();
    queued_.store(queue_.size(), std::memory_order_release);
    return std::unexpected(platform::system_error_text(error.code().value()));
  }
  ++workers_;
  return {};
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
      const bool woken = wait_for_task(lock);
      --idle_;
      if (!woken) {
        break;
      }
      continue;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(queue_.size(), std::memory_order_relaxed);
    lock.unlock();
    task();
    task = nullptr; // release what the task captured before the runtime may be gone
    lock.lock();
  }
  --workers_;
  worker_ended_.notify_all();
}

bool TaskRuntime::wait_for_task(std::unique_lock<std::mutex>& lock) {
  // Counted idle already, so a task queued meanwhile is left to this worker, not a new thread.
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + awake_wait_;
  while (queued_.load(std::memory_order_acquire) == 0 && !stopping_ &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
  lock.lock();
  return task_ready_.wait_for(lock, idle_linger_, [this] { return !queue_.empty() || stopping_; });
}

} // namespace palvane::shell
