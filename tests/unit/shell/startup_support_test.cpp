/*
 * Checks run_on_sized_thread. The work must run on a thread other than the caller's, with a stack
 * at least as large as asked. A stack size the system refuses must come back as the system's error
 * text, and the work must never run.
 */
#include "platform/sized_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace palvane {
namespace {

TEST(SizedThread, RunsTheWorkOnAnotherThreadWithTheAskedStack) {
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  std::size_t stack = 0;
  const auto ran = platform::run_on_sized_thread(8 * 1024 * 1024, [&] {
    worker = std::this_thread::get_id();
    pthread_attr_t attributes;
    // pthread_getattr_np reads the running thread's actual attributes, so the size measured is the
    // stack the thread really got.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_NE(worker, caller);
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(SizedThread, AStackTheSystemRefusesGivesItsText) {
  bool ran_work = false;
  const auto ran = platform::run_on_sized_thread(1, [&] { ran_work = true; });
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error(), "Invalid argument (os error 22)");
  EXPECT_FALSE(ran_work);
}

} // namespace
} // namespace palvane
