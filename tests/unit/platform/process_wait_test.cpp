/*
 * Checks wait_for_process_end, which waits up to a limit for the process a 32-bit id names and
 * reports ended, time_up or not_opened, and checks current_process_id against getpid. Children are
 * /bin/sleep processes started with posix_spawn, so how long they live is known in seconds.
 */
#include "platform/current_process.h"
#include "platform/process_wait.h"

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace palvane::platform {
namespace {

using namespace std::chrono_literals;

pid_t spawn_sleep(const char* seconds) {
  char program[] = "/bin/sleep";
  std::string duration = seconds;
  char* argv[] = {program, duration.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
  return pid;
}

TEST(ProcessWait, NoWaitForAnIdThatNamesNoProcess) {
  // Reaped at once, so its id no longer names a process.
  const pid_t ended = spawn_sleep("0");
  int status = 0;
  waitpid(ended, &status, 0);
  // 0x80000000 and 0xffffffff do not fit a positive pid_t.
  const std::uint32_t ids[] = {0, static_cast<std::uint32_t>(ended), 0x80000000u, 0xffffffffu};
  for (const std::uint32_t id : ids) {
    EXPECT_EQ(wait_for_process_end(id, 10s), ProcessWait::not_opened) << id;
  }
}

TEST(ProcessWait, EndsWithTheProcessOrAtTheLimit) {
  const pid_t short_one = spawn_sleep("1");
  EXPECT_EQ(wait_for_process_end(static_cast<std::uint32_t>(short_one), 30s), ProcessWait::ended);
  int status = 0;
  // Already ended: collected without a wait.
  EXPECT_EQ(waitpid(short_one, &status, WNOHANG), short_one);

  const pid_t long_one = spawn_sleep("100");
  EXPECT_EQ(wait_for_process_end(static_cast<std::uint32_t>(long_one), 50ms), ProcessWait::time_up);
  // The limit ran out first, so the sleeper is killed and reaped here.
  kill(long_one, SIGKILL);
  waitpid(long_one, &status, 0);
}

TEST(ProcessWait, TheCurrentProcessIdIsOurs) {
  EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(getpid()));
}

} // namespace
} // namespace palvane::platform
