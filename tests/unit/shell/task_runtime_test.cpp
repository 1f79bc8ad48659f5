/*
 * Tests TaskRuntime's lifetime rules. Destroying the runtime waits for every spawned task. Workers
 * left idle end on their own. A worker waiting for more work ends when the runtime does.
 */
#include "shell/task_runtime.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace palvane::shell {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, DestructionWaitsForEveryTask) {
  std::atomic<int> finished = 0;
  {
    TaskRuntime runtime;
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(runtime.spawn([&finished] {
        std::this_thread::sleep_for(5ms);
        ++finished;
      }));
    }
  }
  EXPECT_EQ(finished, 20);
}

TEST(TaskRuntime, IdleWorkersEnd) {
  TaskRuntime runtime(50ms);
  std::atomic<bool> done = false;
  ASSERT_TRUE(runtime.spawn([&done] { done = true; }));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The loop polls every 5 ms and gives up after 10 s, so a worker that never ends fails the count
  // check instead of hanging the test.
  while (runtime.worker_count() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(runtime.worker_count(), 0u);
}

// A worker waiting awake for the next task of a series still ends with the runtime, rather
// than when its wait runs out.
TEST(TaskRuntime, AwakeWaitEndsWithTheRuntime) {
  std::atomic<int> finished = 0;
  {
    TaskRuntime runtime(30s, std::chrono::hours(1));
    for (int i = 0; i < 50; ++i) {
      std::promise<void> done;
      auto answered = done.get_future();
      ASSERT_TRUE(runtime.spawn([&finished, &done] {
        ++finished;
        done.set_value();
      }));
      // Waiting for each task's answer before the next spawn keeps the tasks from overlapping.
      answered.get();
    }
  }
  EXPECT_EQ(finished, 50);
}

} // namespace
} // namespace palvane::shell
