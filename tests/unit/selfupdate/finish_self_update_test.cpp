/*
 * Tests what a newly started Companion does when launched with --after-update and the id of the
 * copy it replaced. It reads that id from the arguments, waits for that process to end, then
 * removes the old executable left at the old path. finish_self_update runs through a StepsDouble,
 * whose calls list shows which system steps ran and in what order. Its answer is a duration the
 * tests compare. Real processes are started with posix_spawn, so the wait sees a live process or
 * one already ended and collected.
 */
#include "selfupdate/finish_self_update.h"
#include "selfupdate/update_paths.h"
#include "steps_double.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace palvane::selfupdate {
namespace {

using namespace std::chrono_literals;

struct CommandLine {
  std::vector<std::string> arguments;
  std::optional<std::uint32_t> id;
};

TEST(AfterUpdateId, OnlyTheFirstSwitchWithAPlainDecimalIdCounts) {
  // Only an exact "--after-update" counts. It must be followed by decimal digits with at most one
  // leading plus, and leading zeros are allowed. 4294967296 does not fit 32 bits and is dropped.
  // If the first switch's value is rejected, later switches are not consulted. Once a value is
  // taken, later switches are ignored.
  const CommandLine cases[] = {
      {{"companion"}, std::nullopt},
      {{"companion", "--after-update"}, std::nullopt},
      {{"companion", "--after-update", "1234"}, 1234},
      {{"companion", "--after-update", "+1234"}, 1234},
      {{"companion", "--after-update", "01234"}, 1234},
      {{"companion", "--after-update", "0"}, 0},
      {{"companion", "--after-update", "4294967295"}, 4294967295u},
      {{"companion", "--after-update", "4294967296"}, std::nullopt},
      {{"companion", "--after-update", "99999999999999999999"}, std::nullopt},
      {{"companion", "--after-update", "-1"}, std::nullopt},
      {{"companion", "--after-update", "-0"}, std::nullopt},
      {{"companion", "--after-update", "12a"}, std::nullopt},
      {{"companion", "--after-update", ""}, std::nullopt},
      {{"companion", "--after-update", "+"}, std::nullopt},
      {{"companion", "--after-update", "-"}, std::nullopt},
      {{"companion", "--after-update", "++1"}, std::nullopt},
      {{"companion", "--after-update", " 1"}, std::nullopt},
      {{"companion", "--after-update", "1 "}, std::nullopt},
      {{"companion", "--after-update", "0x10"}, std::nullopt},
      {{"companion", "--after-update", "\xef\xbc\x91"}, std::nullopt}, // a full-width digit one
      {{"companion", "--after-update", "7\xff"}, std::nullopt},
      {{"companion", "--after-update", "abc", "--after-update", "5"}, std::nullopt},
      {{"companion", "--automation", "--after-update", "5", "--after-update", "6"}, 5},
      {{"companion", "--After-Update", "5"}, std::nullopt},
      {{"companion", "--after-update=5"}, std::nullopt},
      {{"companion", "\xff\xfe", "--after-update", "77"}, 77},
      {{"companion", "--after-update\xff", "77"}, std::nullopt},
  };
  for (const CommandLine& line : cases) {
    std::string shown;
    // Brackets around each argument make empty strings and spaces visible in the failure message.
    for (const std::string& argument : line.arguments) {
      shown += "[" + argument + "]";
    }
    EXPECT_EQ(after_update_id(line.arguments), line.id) << shown;
  }
}

// posix_spawn does not search PATH, so argv[0] must be a full path. argv is taken by value, so the
// data() pointers stay valid until the spawn returns.
pid_t spawn(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (std::string& text : argv) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // EXPECT rather than ASSERT: if the spawn fails the test goes on, with pid still -1.
  EXPECT_EQ(posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ), 0);
  return pid;
}

// An id no process has: one that ended and was collected.
std::uint32_t ended_process_id() {
  // After waitpid has collected the child, its id belongs to no process unless the system hands it
  // out again, so a wait on it has nothing to open.
  const pid_t pid = spawn({"/bin/true"});
  int status = 0;
  waitpid(pid, &status, 0);
  return static_cast<std::uint32_t>(pid);
}

class FinishSelfUpdate : public ::testing::Test {
protected:
  // Each test gets a fresh folder with a file at the executable's path, and the double reports
  // that path instead of the test binary's own.
  FinishSelfUpdate() : executable_(dir_.path() / "palvane-companion") {
    std::ofstream(executable_) << "the new version";
    steps_.executable = executable_;
  }

  // The tests expect 0 ms when no usable switch is given and 10 s in the cases that go on to wait
  // and remove.
  std::chrono::milliseconds finish(const std::vector<std::string>& arguments) {
    return finish_self_update(arguments, steps_);
  }
  std::vector<std::string> after_update(std::uint32_t id) const {
    return {executable_.string(), "--after-update", std::to_string(id)};
  }
  std::filesystem::path old_path() const { return old_path_of(executable_); }

  testing::TempDir dir_;
  std::filesystem::path executable_;
  StepsDouble steps_;
};

TEST_F(FinishSelfUpdate, WithoutTheSwitchDoesNothing) {
  std::ofstream(old_path()) << "the old version";
  // A rejected id counts as no switch: no step runs at all, so the old file stays.
  EXPECT_EQ(finish({executable_.string(), "--after-update", "-1"}), 0ms);
  EXPECT_EQ(finish({executable_.string()}), 0ms);
  EXPECT_TRUE(steps_.calls.empty());
  EXPECT_TRUE(std::filesystem::exists(old_path()));
}

TEST_F(FinishSelfUpdate, AnEndedOldCopyIsNotWaitedForAndItsFileGoesAtTheFirstAttempt) {
  std::ofstream(old_path()) << "the old version";
  EXPECT_EQ(finish(after_update(ended_process_id())), 10s);
  EXPECT_EQ(steps_.waits, std::vector{platform::ProcessWait::not_opened});
  // The wait comes before the executable path is asked for. A single remove with no exists check
  // and no pause means the file went at the first try.
  EXPECT_EQ(steps_.calls, (std::vector<std::string>{"wait", "path", "remove"}));
  // symlink_status makes even a dangling link at the old path count as still there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(old_path())));
}

TEST_F(FinishSelfUpdate, WaitsForTheOldCopyToEnd) {
  // A one-second sleep is still running when the wait starts, so the wait has to see it end.
  const pid_t old_copy = spawn({"/bin/sleep", "1"});
  finish(after_update(static_cast<std::uint32_t>(old_copy)));
  EXPECT_EQ(steps_.waits, std::vector{platform::ProcessWait::ended});
  // It had ended when the wait was over: it can be collected without waiting.
  int status = 0;
  // With WNOHANG, waitpid answers the pid only if the child has already ended, so this shows the
  // wait did not give up early.
  EXPECT_EQ(waitpid(old_copy, &status, WNOHANG), old_copy);
}

TEST_F(FinishSelfUpdate, NoOldFileMeansOneAttemptAndNoPause) {
  finish(after_update(ended_process_id()));
  // With no old file, the one remove fails and one exists check finds nothing left, so no second
  // try and no pause follow.
  EXPECT_EQ(steps_.count("remove"), 1u);
  EXPECT_EQ(steps_.count("exists"), 1u);
  EXPECT_EQ(steps_.count("pause"), 0u);
}

TEST_F(FinishSelfUpdate, AnOldPathThatStaysIsTriedTenTimesWithAPauseAfterEach) {
  // A folder that is not empty: unlink never takes it, and it is still there after each try.
  std::filesystem::create_directories(old_path() / "inside");
  finish(after_update(ended_process_id()));
  // Ten removes, each followed by a pause, end the attempts. The final call being a pause shows a
  // pause follows even the last try. The folder and its contents survive.
  EXPECT_EQ(steps_.count("remove"), 10u);
  EXPECT_EQ(steps_.count("pause"), 10u);
  EXPECT_EQ(steps_.calls.back(), "pause");
  EXPECT_TRUE(std::filesystem::is_directory(old_path() / "inside"));
}

TEST_F(FinishSelfUpdate, WithoutTheExecutablePathNothingIsDeleted) {
  std::ofstream(old_path()) << "the old version";
  steps_.path_fault = "No such file or directory (os error 2)";
  EXPECT_EQ(finish(after_update(ended_process_id())), 10s);
  // When the executable's own path cannot be found, the steps stop right after asking for it, so
  // no old path is built and nothing is removed. The answer is still 10 s.
  EXPECT_EQ(steps_.calls, (std::vector<std::string>{"wait", "path"}));
  EXPECT_TRUE(std::filesystem::exists(old_path()));
}

} // namespace
} // namespace palvane::selfupdate
