#include "platform/linux/process_tree.h"
#include "platform/process_start_time.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <unistd.h>

namespace palvane::platform {

namespace {

std::chrono::nanoseconds clock_now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

std::optional<std::filesystem::file_time_type> process_start_time(std::uint32_t pid) {
  if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  const auto stat = read_process_stat(static_cast<pid_t>(pid));
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (!stat || ticks_per_second <= 0) {
    return std::nullopt;
  }
  // The start is counted in ticks since boot, suspended time included. The boot instant comes
  // from the two clocks rather than /proc/stat's btime, which is cut to whole seconds.
  const std::chrono::nanoseconds boot = clock_now(CLOCK_REALTIME) - clock_now(CLOCK_BOOTTIME);
  const auto since_boot = std::chrono::nanoseconds(
      static_cast<std::int64_t>(stat->start_time / ticks_per_second) * 1'000'000'000 +
      static_cast<std::int64_t>(stat->start_time % ticks_per_second) * 1'000'000'000 /
          ticks_per_second);
  const std::chrono::sys_time<std::chrono::nanoseconds> started(boot + since_boot);
  return std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
      std::chrono::file_clock::from_sys(started));
}

} // namespace palvane::platform
