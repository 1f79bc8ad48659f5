/*
 * Runs run_core_cli against small Node scripts placed at home/lib/current/lib/cli.mjs. It checks
 * how the tool is found, and which arguments, working folder and environment the child gets. It
 * also checks the messages for a missing tool or a node that will not start, and how a hung tool
 * is stopped. no_window_command is checked for its defaults.
 */
#include "coreinstall/child_process.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace palvane::coreinstall {
namespace {

// Tests that start a child need a node executable at this fixed path.
const std::filesystem::path kNode = "/usr/bin/node";

std::filesystem::path tool_of(const std::filesystem::path& home) {
  return home / "lib" / "current" / "lib" / "cli.mjs";
}

void write_tool(const std::filesystem::path& home, const std::string& script) {
  std::filesystem::create_directories(tool_of(home).parent_path());
  std::ofstream(tool_of(home)) << script;
}

TEST(RunCoreCli, AnswersMissingForAHomeWithoutTheTool) {
  testing::TempDir dir;
  const auto home = dir.path() / "home";
  std::filesystem::create_directories(home / "lib" / "current" / "lib");
  // A node that would show up if anything were started.
  const auto run = run_core_cli(dir.path() / "no-node", home, {"install"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), tool_of(home).string() + " is missing.");
}

TEST(RunCoreCli, AnswersMissingWhenTheToolIsAFolder) {
  testing::TempDir dir;
  const auto home = dir.path() / "home";
  // A folder at the tool's path counts as missing, so the check needs more than an existing entry.
  std::filesystem::create_directories(tool_of(home));
  const auto run = run_core_cli(kNode, home, {"install"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), tool_of(home).string() + " is missing.");
}

TEST(RunCoreCli, RunsTheToolInTheHomeWithItsVariables) {
  testing::TempDir dir;
  const auto release = dir.path() / "home" / "lib" / "1.4.0";
  std::filesystem::create_directories(release / "lib");
  std::ofstream(release / "lib" / "cli.mjs")
      << "console.log(JSON.stringify({argv: process.argv.slice(1), cwd: process.cwd(),\n"
         "  home: process.env.PALVANE_HOME, noColor: process.env.NO_COLOR}));\n"
         "console.error('on stderr'); process.exit(7);\n";
  const auto home = dir.path() / "home";
  // lib/current is a link to the active release, as the junction is on Windows.
  std::filesystem::create_directory_symlink(release, home / "lib" / "current");

  const auto run = run_core_cli(kNode, home, {"install", "--method", "windows-task", "--yes"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 7u); // not judged here
  EXPECT_EQ(run->standard_error, "on stderr\n");
  const auto seen = nlohmann::json::parse(run->standard_output);
  // The child gets the tool path, then --home with the home folder, then the caller's arguments in
  // order.
  EXPECT_EQ(seen["argv"], nlohmann::json({tool_of(home).string(), "--home", home.string(),
                                          "install", "--method", "windows-task", "--yes"}));
  EXPECT_EQ(seen["cwd"], std::filesystem::canonical(home).string());
  EXPECT_EQ(seen["home"], home.string());
  EXPECT_EQ(seen["noColor"], "1");
}

TEST(RunCoreCli, MakesARelativeHomeAbsolute) {
  testing::TempDir dir;
  write_tool(dir.path() / "home", "console.log(process.argv[3] + '|' + process.env.PALVANE_HOME);");
  const auto previous = std::filesystem::current_path();
  // The working folder belongs to the whole test process, so it is restored right after the call
  // and before any assertion can return early.
  std::filesystem::current_path(dir.path());
  const auto run = run_core_cli(kNode, "home", {});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(run) << run.error();
  // argv[3] is the value after --home. Both it and PALVANE_HOME come out as the canonical absolute
  // home when the home given was relative.
  const std::string home = (std::filesystem::canonical(dir.path()) / "home").string();
  EXPECT_EQ(run->standard_output, home + "|" + home + "\n");
}

TEST(RunCoreCli, AnswersCannotRunWhenNodeDoesNotStart) {
  testing::TempDir dir;
  write_tool(dir.path(), "");
  const auto node = dir.path() / "missing-node";
  const auto run = run_core_cli(node, dir.path(), {"uninstall", "--yes"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "Cannot run " + node.string() + ".");
}

TEST(RunCoreCli, StopsAToolThatHangsAtItsTimeLimit) {
  testing::TempDir dir;
  write_tool(dir.path(), "console.log('waiting'); setInterval(() => {}, 1000);");
  // The script never exits. With a limit of 1500 ms, the run still returns a result, marked as
  // stopped and not successful.
  const auto run = run_core_cli(kNode, dir.path(), {"install"}, std::chrono::milliseconds(1500));
  ASSERT_TRUE(run) << run.error();
  EXPECT_TRUE(run->stopped_at_time_limit);
  EXPECT_FALSE(run->succeeded());
}

TEST(NoWindowCommand, SetsTheFlagAndTheToolsTimeLimitOnly) {
  const platform::ChildCommand command = no_window_command("/usr/bin/node");
  EXPECT_EQ(command.program, "/usr/bin/node");
  EXPECT_TRUE(command.no_window);
  EXPECT_EQ(command.time_limit, kToolTimeLimit);
  EXPECT_TRUE(command.arguments.empty());
  EXPECT_FALSE(command.working_folder);
  EXPECT_TRUE(command.added_environment.empty());
}

} // namespace
} // namespace palvane::coreinstall
