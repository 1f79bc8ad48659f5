#include "platform/process_start_time.h"
#include "support/piped_child.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace palvane::platform {
namespace {

using std::chrono::file_clock;

TEST(ProcessStartTime, IsWhenTheProcessStartedOnTheClockOfFileTimes) {
  const auto tick = std::chrono::nanoseconds(1'000'000'000 / sysconf(_SC_CLK_TCK));
  const auto before = file_clock::now();
  testing::PipedChild child({"sh", "-c", "echo $$; exec cat"});
  const auto pid = static_cast<std::uint32_t>(std::stoul(child.read_line()));
  const auto after = file_clock::now();

  const auto started = process_start_time(pid);
  ASSERT_TRUE(started);
  // The system counts the start in whole ticks, cut down, so it may lie up to a tick early; a
  // boot instant in whole seconds would put it up to a second off.
  EXPECT_GE(*started, before - tick - std::chrono::milliseconds(2));
  EXPECT_LE(*started, after);
}

TEST(ProcessStartTime, NamesNoTimeForAnIdOfNoProcess) {
  std::ifstream pid_max_file("/proc/sys/kernel/pid_max");
  std::uint32_t pid_max = 0;
  ASSERT_TRUE(pid_max_file >> pid_max);
  for (const std::uint32_t pid : {0u, pid_max, 4294967295u}) {
    EXPECT_FALSE(process_start_time(pid)) << pid;
  }
}

} // namespace
} // namespace palvane::platform
