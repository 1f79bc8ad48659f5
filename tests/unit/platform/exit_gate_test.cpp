#include "platform/exit_gate.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace palvane::platform {
namespace {

// The exit is decided once per process, so one test holds the whole story.
TEST(ExitGate, TheExitWaitsForOpenSpansAndNoneBeginsAfterIt) {
  auto first = UncutSpan::begin();
  auto second = UncutSpan::begin();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(exit_decided());

  std::atomic<bool> ended = false;
  auto exit = std::async(std::launch::async, [&] {
    decide_exit_and_wait();
    ended = true;
  });
  while (!exit_decided()) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(UncutSpan::begin()) << "a span began after the exit was decided";

  first.reset();
  EXPECT_FALSE(ended) << "the exit ended with a span still open";
  auto moved = std::move(*second);
  second.reset(); // the moved-from span closes nothing
  EXPECT_FALSE(ended);
  { [[maybe_unused]] auto last = std::move(moved); }
  exit.get();
  EXPECT_TRUE(ended);
  decide_exit_and_wait(); // again, with nothing open: at once
}

} // namespace
} // namespace palvane::platform
