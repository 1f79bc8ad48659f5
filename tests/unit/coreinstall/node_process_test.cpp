/*
 * Tests is_node_process, which decides from tasklist.exe output whether a process id belongs to
 * node.exe. The first test starts real child processes and an id that no process can have; the
 * second writes a one-line tasklist script for each case and checks how its quoted image name is
 * matched.
 */
#include "core_files.h"
#include "coreinstall/node_process.h"
#include "support/piped_child.h"
#include "support/windows_root.h"

#include <fstream>
#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

// A long-running child that tells its own process id first.
std::uint32_t started_pid(palvane::testing::PipedChild& child) {
  // The child prints its id first, so reading that line also waits until it is running.
  return static_cast<std::uint32_t>(std::stoul(child.read_line()));
}

TEST(IsNodeProcess, AsksTasklistForTheId) {
  const palvane::testing::WindowsRoot root;
  palvane::testing::PipedChild node(
      {"node", "-e", "console.log(process.pid); process.stdin.resume();"});
  palvane::testing::PipedChild shell({"sh", "-c", "echo $$; exec cat"});
  // Linux hands out ids below pid_max, so pid_max itself names no process.
  std::ifstream pid_max_file("/proc/sys/kernel/pid_max");
  std::uint32_t pid_max = 0;
  ASSERT_TRUE(pid_max_file >> pid_max);

  EXPECT_TRUE(is_node_process(started_pid(node)));
  EXPECT_FALSE(is_node_process(started_pid(shell)));
  EXPECT_FALSE(is_node_process(pid_max)) << "no process has this id";
}

// Only the exact quoted name node.exe counts, in any letter case; extra text before or after it
// fails. The script ends its line with \r\n and exits 1, yet its output is still read.
TEST(IsNodeProcess, LooksForTheQuotedImageNameInAnyCase) {
  struct Case {
    const char* output;
    bool node;
  };
  const Case cases[] = {
      {R"("node.exe","4120","Console","1","45,032 K")", true},
      {R"("NODE.EXE","4120","Console","1","45,032 K")", true},
      {R"("Node.exe","4120","Console","1","45,032 K")", true},
      {R"("node.exe.bak","4120","Console","1","45,032 K")", false},
      {R"("notnode.exe","4120","Console","1","45,032 K")", false},
      {R"("cmd.exe","4120","Console","1","4,032 K")", false},
      {"INFO: No tasks are running which match the specified criteria.", false},
  };
  const palvane::testing::WindowsRoot root;
  const auto tasklist = root.tool("tasklist.exe");
  for (const Case& c : cases) {
    std::filesystem::remove(tasklist);
    // The case text sits inside single quotes in the script, which none of the outputs contain.
    coreinstall::testing::write_file(tasklist, std::string("#!/bin/sh\nprintf '%s\\r\\n' '") +
                                                   c.output + "'\nexit 1\n");
    std::filesystem::permissions(tasklist, std::filesystem::perms::owner_all);
    EXPECT_EQ(is_node_process(4120), c.node) << c.output;
  }
  std::filesystem::remove(tasklist);
  // A tasklist that cannot start gives false, not an error.
  EXPECT_FALSE(is_node_process(4120)) << "a tasklist that cannot start";
}

} // namespace
} // namespace palvane::coreinstall
