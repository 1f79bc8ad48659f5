/*
 * Exercises run_child, which starts the program a ChildCommand names and returns either a finished
 * run (both output streams, the exit code and whether the time limit stopped it) or an OS error
 * text. Most tests build the command with shell(), so a small /bin/sh script decides how the child
 * behaves, and then check the run's fields. Tests about killing descendants have the script write
 * a background process's id to a file in a TempDir, then poll process_is_running through
 * eventually(), because a killed process takes a moment to vanish. The environment test sets
 * variables on the test process itself and unsets them once the run is over.
 */
#include "platform/linux/process_tree.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace palvane::platform {
namespace {

// Wraps a script as "/bin/sh -c script"; arguments pushed on afterwards become the script's $0, $1
// and so on.
ChildCommand shell(const std::string& script) {
  ChildCommand command;
  command.program = "/bin/sh";
  command.arguments = {"-c", script};
  return command;
}

// Waits for a condition, giving up after a while; for things that follow a kill.
template <typename Condition> bool eventually(Condition condition) {
  // The deadline is taken on steady_clock, so a change to the wall clock can neither shorten nor
  // stretch the wait; at 20 ms a turn that is about 500 checks before giving up.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(RunChild, CapturesBothStreamsAndTheExitCode) {
  const auto run = run_child(shell("printf 'to out'; printf 'to err' >&2; exit 3"));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output, "to out");
  EXPECT_EQ(run->standard_error, "to err");
  EXPECT_EQ(run->exit_code, 3u);
  EXPECT_FALSE(run->stopped_at_time_limit);
  EXPECT_FALSE(run->succeeded());
}

TEST(RunChild, ReportsASignalAsAnExitCodeAbove128) {
  // The shell sends SIGTERM, signal 15, to itself, so the expected code is 128 + 15 = 143.
  const auto run = run_child(shell("kill -TERM $$"));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 128u + 15u);
}

TEST(RunChild, DrainsLargeOutputOnBothStreamsWithoutBlocking) {
  // Standard error is written in full first: a reader that waited on standard output alone
  // would leave the child stuck on a full pipe.
  const std::size_t size = 2 * 1024 * 1024;
  // Each stream carries 2097152 bytes, the same as size, which is far more than a pipe buffer
  // holds.
  const auto run =
      run_child(shell("yes error-line | head -c 2097152 >&2; yes output | head -c 2097152"));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0u);
  // Repeats the line until the text reaches size and then cuts it to exactly size, as head -c
  // does; with "output\n" at 7 bytes, 2097152 is not a whole number of lines, so the last line is
  // cut short.
  const auto repeated = [&](const std::string& line) {
    std::string text;
    while (text.size() < size) {
      text += line;
    }
    return text.substr(0, size);
  };
  // Compared with == rather than EXPECT_EQ, so a failure prints only the size and not two 2 MiB
  // strings.
  EXPECT_TRUE(run->standard_output == repeated("output\n")) << run->standard_output.size();
  EXPECT_TRUE(run->standard_error == repeated("error-line\n")) << run->standard_error.size();
}

TEST(RunChild, KeepsTheEndOfAStreamBeyondTheCap) {
  // Six million zero bytes and then a 7-byte marker: the kept text must be exactly
  // kCapturedOutputLimit long and end with the marker, so the cap drops bytes from the front of
  // the stream.
  const auto run = run_child(shell("head -c 6000000 /dev/zero; printf 'THE END'"));
  ASSERT_TRUE(run) << run.error();
  ASSERT_EQ(run->standard_output.size(), kCapturedOutputLimit);
  EXPECT_EQ(run->standard_output.substr(kCapturedOutputLimit - 7), "THE END");
}

TEST(RunChild, KillsAChildAndItsDescendantsAtTheTimeLimit) {
  testing::TempDir dir;
  const auto pid_file = dir.path() / "grandchild";
  // "$!" is the background sleep's id; the final wait keeps the shell alive until the limit, and
  // "started" shows that output written before the kill is kept.
  ChildCommand command =
      shell("sleep 1000 & echo $! > '" + pid_file.string() + "'; printf started; wait");
  command.time_limit = std::chrono::milliseconds(500);
  const auto run = run_child(command);
  ASSERT_TRUE(run) << run.error();
  EXPECT_TRUE(run->stopped_at_time_limit);
  EXPECT_FALSE(run->succeeded());
  EXPECT_EQ(run->standard_output, "started");
  pid_t grandchild = 0;
  std::ifstream(pid_file) >> grandchild;
  ASSERT_GT(grandchild, 0);
  // The grandchild is not a child of this test process, so its end is seen only by polling.
  EXPECT_TRUE(eventually([&] { return !process_is_running(grandchild); }));
}

TEST(RunChild, EndsTheWaitForOutputHeldOpenByALeftoverDescendant) {
  // The child exits at once, but a process it left behind keeps the pipe open.
  testing::TempDir dir;
  const auto pid_file = dir.path() / "leftover";
  // The shell exits with 0 at once, but the sleep inherits its output pipes, so only the time
  // limit can end the wait for end of output.
  ChildCommand command = shell("sleep 1000 & echo $! > '" + pid_file.string() + "'; exit 0");
  command.time_limit = std::chrono::milliseconds(500);
  const auto run = run_child(command);
  ASSERT_TRUE(run) << run.error();
  EXPECT_TRUE(run->stopped_at_time_limit);
  pid_t leftover = 0;
  std::ifstream(pid_file) >> leftover;
  ASSERT_GT(leftover, 0);
  EXPECT_TRUE(eventually([&] { return !process_is_running(leftover); }));
}

TEST(RunChild, GivesTheNullDeviceAsStandardInput) {
  // If the child inherited a terminal or an open pipe, cat could block; on the null device it
  // reads end of file at once, so only "end\n" comes out.
  const auto run = run_child(shell("cat; echo end"));
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output, "end\n");
}

TEST(RunChild, UsesTheWorkingFolderAndAddedVariables) {
  testing::TempDir dir;
  setenv("PALVANE_TEST_KEPT", "kept", 1);
  setenv("PALVANE_TEST_REPLACED", "old", 1);
  ChildCommand command =
      shell("pwd; echo $PALVANE_TEST_KEPT $PALVANE_TEST_REPLACED $PALVANE_TEST_ADDED;"
            " env | grep -c '^PALVANE_TEST_REPLACED='");
  command.working_folder = dir.path();
  command.added_environment = {{"PALVANE_TEST_REPLACED", "new"}, {"PALVANE_TEST_ADDED", "added"}};
  const auto run = run_child(command);
  // Unset before the assertions, so a failing ASSERT cannot leave the variables set for later
  // tests.
  unsetenv("PALVANE_TEST_KEPT");
  unsetenv("PALVANE_TEST_REPLACED");
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output,
            std::filesystem::canonical(dir.path()).string() + "\nkept new added\n1\n");
}

TEST(RunChild, PassesTheVerbatimTailAsOneArgument) {
  // printf prints each positional parameter in brackets; "name" becomes $0 and is not printed, so
  // the output shows the verbatim tail arriving as one argument with its spaces and quotes as they
  // were.
  ChildCommand command = shell("printf '[%s]' \"$@\"");
  command.arguments.push_back("name");
  command.arguments.push_back("a b");
  command.verbatim_tail = R"(/d /c mklink /J "x y" "z")";
  const auto run = run_child(command);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output, R"([a b][/d /c mklink /J "x y" "z"])");
}

TEST(RunChild, LeavesNoDescriptorOpenInTheChild) {
  // The child checks /proc/self/fd for this same number, so it finds the descriptor only if
  // run_child left it open across exec.
  const int leaked = open("/dev/null", O_RDONLY); // without close-on-exec on purpose
  ASSERT_GE(leaked, 3);
  const std::string fd = "/proc/self/fd/" + std::to_string(leaked);
  const auto run = run_child(shell("if [ -e " + fd + " ]; then echo open; else echo closed; fi"));
  close(leaked);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output, "closed\n");
}

TEST(RunChild, FindsABareNameOnTheSearchPath) {
  ChildCommand command;
  // A bare name with no slash has to be found through the search path.
  command.program = "sh";
  command.arguments = {"-c", "echo found"};
  const auto run = run_child(command);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->standard_output, "found\n");
}

// Passed on, a NUL would cut the text short and start the child with other arguments.
TEST(RunChild, RefusesATextHoldingANul) {
  using namespace std::string_literals;
  ChildCommand in_argument = shell("echo started");
  in_argument.arguments.push_back("a\0b"s);
  ChildCommand in_tail = shell("echo started");
  in_tail.verbatim_tail = "/c x\0y"s;
  ChildCommand in_program;
  in_program.program = "/bin/sh\0x"s;
  ChildCommand in_variable = shell("echo started");
  in_variable.added_environment = {{"PALVANE_TEST", "a\0b"s}};
  // Each command holds its NUL in a different field, and every one must be refused with EINVAL.
  for (const ChildCommand& command : {in_argument, in_tail, in_program, in_variable}) {
    const auto run = run_child(command);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "Invalid argument (os error 22)");
  }
}

// Error texts take the form "<system message> (os error N)": ENOENT is 2, and EACCES is 13 for a
// file written with ofstream, which has no execute bit.
TEST(RunChild, ReportsAProgramThatCannotStart) {
  testing::TempDir dir;
  ChildCommand missing;
  missing.program = dir.path() / "no-such-program";
  const auto run = run_child(missing);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No such file or directory (os error 2)");

  const auto not_executable = dir.path() / "plain.txt";
  std::ofstream(not_executable) << "text";
  ChildCommand denied;
  denied.program = not_executable;
  EXPECT_EQ(run_child(denied).error(), "Permission denied (os error 13)");
}

} // namespace
} // namespace palvane::platform
