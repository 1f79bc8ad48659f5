/*
 * Tests the tasklist.exe and taskkill.exe tools against real processes. ProcessTree starts node
 * through posix_spawn, and that node starts a second node and a sleep and writes their PIDs to a
 * file. The constructor waits for that file, and the destructor kills the whole tree and reaps the
 * root. The tests check tasklist's CSV line and no-match message, taskkill's order of kills and
 * error codes, and that other argument forms exit with 99.
 */
#include "platform/linux/process_tree.h"
#include "stand_in.h"
#include "support/temp_dir.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

namespace palvane::tools_test {
namespace {

// A node process with two children, a node and a sleep, started apart from the test's own
// child runs so that it stays alive until killed.
class ProcessTree {
public:
  ProcessTree() {
    // With -e, the script sees the report path as process.argv[1]. Each child ignores its stdio,
    // and the intervals keep both nodes alive.
    const std::string script = "const {spawn} = require('child_process'); const fs = require('fs');"
                               "const a = spawn(process.execPath, ['-e', 'setInterval(() => {}, "
                               "1000)'], {stdio: 'ignore'});"
                               "const b = spawn('sleep', ['1000'], {stdio: 'ignore'});"
                               "fs.writeFileSync(process.argv[1], JSON.stringify([a.pid, b.pid]));"
                               "setInterval(() => {}, 1000);";
    const std::string report = (dir_.path() / "children").string();
    const char* argv[] = {"node", "-e", script.c_str(), report.c_str(), nullptr};
    // Spawned directly rather than through run_child, so the test does not wait for node to exit.
    if (posix_spawn(&root_, "/usr/bin/node", nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      throw std::runtime_error("cannot start node");
    }
    std::string text;
    // Polls until the file holds complete JSON, since a read while node writes could see nothing
    // or a partial array.
    const bool started = eventually([&] {
      std::stringstream content;
      content << std::ifstream(report).rdbuf();
      text = content.str();
      return nlohmann::json::accept(text);
    });
    if (!started) {
      throw std::runtime_error("the tree did not start");
    }
    const auto pids = nlohmann::json::parse(text);
    children_ = {pids[0].get<pid_t>(), pids[1].get<pid_t>()};
  }
  ~ProcessTree() {
    // Kills the tree first; waitpid then reaps the root so it is not left as a zombie.
    platform::kill_process_tree(root_);
    waitpid(root_, nullptr, 0);
  }

  pid_t root() const { return root_; }
  const std::vector<pid_t>& children() const { return children_; }

private:
  testing::TempDir dir_;
  pid_t root_ = 0;
  std::vector<pid_t> children_;
};

platform::ChildRun tasklist(const testing::WindowsRoot& root, pid_t pid) {
  return run_tool(root, "tasklist.exe",
                  {"/FI", "PID eq " + std::to_string(pid), "/FO", "CSV", "/NH"});
}

TEST(Tasklist, ShowsAProcessByIdAsCsvWithoutHeader) {
  testing::WindowsRoot root;
  ProcessTree tree;
  const auto node = tasklist(root, tree.root());
  EXPECT_EQ(node.exit_code, 0u);
  // The line gives the image name, PID, session name and number, and memory use with thousands
  // separators, ended by CRLF.
  const std::regex line("\"node\\.exe\",\"" + std::to_string(tree.root()) +
                        "\",\"Console\",\"1\",\"[0-9,]+ K\"\r\n");
  EXPECT_TRUE(std::regex_match(node.standard_output, line)) << node.standard_output;
  // children()[1] is the sleep, shown with .exe added to its name.
  EXPECT_TRUE(tasklist(root, tree.children()[1]).standard_output.starts_with("\"sleep.exe\""));
  // The filter words in other letter cases, as the real tool reads them.
  const auto lower = run_tool(
      root, "tasklist.exe", {"/fi", "pid EQ " + std::to_string(tree.root()), "/fo", "csv", "/nh"});
  EXPECT_TRUE(lower.standard_output.starts_with("\"node.exe\""));
}

TEST(Tasklist, SaysNoTaskMatchesForAnIdThatRunsNothing) {
  testing::WindowsRoot root;
  // The largest int PID, which no process holds here, gets the info message and still exits 0.
  const auto run = tasklist(root, 2147483647);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.standard_output,
            "INFO: No tasks are running which match the specified criteria.\r\n");
}

TEST(Tasklist, RefusesOtherArgumentForms) {
  testing::WindowsRoot root;
  const std::vector<std::vector<std::string>> forms{
      {},
      {"/FI", "PID eq 12"},
      {"/FI", "IMAGENAME eq node.exe", "/FO", "CSV", "/NH"},
      {"/FI", "PID eq 12", "/FO", "LIST", "/NH"},
      {"/FI", "PID eq -1", "/FO", "CSV", "/NH"},
      {"/FI", "PID eq 1 2", "/FO", "CSV", "/NH"},
      {"/FI", "PID eq 99999999999", "/FO", "CSV", "/NH"},
  };
  for (const auto& form : forms) {
    EXPECT_EQ(run_tool(root, "tasklist.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

TEST(Taskkill, EndsAProcessAndItsDescendants) {
  testing::WindowsRoot root;
  ProcessTree tree;
  const auto run =
      run_tool(root, "taskkill.exe", {"/PID", std::to_string(tree.root()), "/T", "/F"});
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  for (const pid_t child : tree.children()) {
    // Each child gets its own line naming the root as its parent.
    EXPECT_NE(run.standard_output.find("SUCCESS: The process with PID " + std::to_string(child) +
                                       " (child process of PID " + std::to_string(tree.root()) +
                                       ") has been terminated.\r\n"),
              std::string::npos)
        << run.standard_output;
  }
  // Children are ended before their parent and listed first.
  EXPECT_TRUE(run.standard_output.ends_with(
      "SUCCESS: The process with PID " + std::to_string(tree.root()) + " (child process of PID " +
      std::to_string(getpid()) + ") has been terminated.\r\n"));
  // A killed process may take a moment to disappear, so each PID is polled.
  for (const pid_t pid : {tree.root(), tree.children()[0], tree.children()[1]}) {
    EXPECT_TRUE(eventually([&] { return !platform::process_is_running(pid); })) << pid;
  }
  EXPECT_EQ(tasklist(root, tree.root()).standard_output,
            "INFO: No tasks are running which match the specified criteria.\r\n");
}

TEST(Taskkill, AnswersTheUsualErrors) {
  testing::WindowsRoot root;
  const auto missing = run_tool(root, "taskkill.exe", {"/PID", "4294967295", "/T", "/F"});
  // A PID with no process behind it exits 128 with the not-found message.
  EXPECT_EQ(missing.exit_code, 128u);
  EXPECT_EQ(missing.standard_error, "ERROR: The process \"4294967295\" not found.\r\n");
  const auto system = run_tool(root, "taskkill.exe", {"/PID", "1", "/T", "/F"});
  // PID 1 cannot be ended: the tool exits 1 and the process keeps running.
  EXPECT_EQ(system.exit_code, 1u);
  EXPECT_TRUE(platform::process_is_running(1));
}

TEST(Taskkill, RefusesOtherArgumentForms) {
  testing::WindowsRoot root;
  const std::vector<std::vector<std::string>> forms{
      {"/PID", "12"},
      {"/PID", "12", "/F"},
      {"/IM", "node.exe", "/T", "/F"},
      {"/PID", "12x", "/T", "/F"},
      {"/PID", "", "/T", "/F"},
  };
  for (const auto& form : forms) {
    EXPECT_EQ(run_tool(root, "taskkill.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

} // namespace
} // namespace palvane::tools_test
