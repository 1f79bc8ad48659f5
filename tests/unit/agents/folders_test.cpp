/*
 * Tests how the report chooses its folders. Home is USERPROFILE, then HOME. The desktop
 * configuration uses APPDATA, then an absolute XDG_CONFIG_HOME, then HOME/.config. Codex uses
 * CODEX_HOME, then .codex under the home. paths_of flattens the report into configuration and
 * instruction paths so one comparison covers all four agents. An unset or empty folder makes paths
 * relative to the working folder, and a trailing separator is not doubled. Bytes that are not
 * UTF-8 are replaced in the shown path, while the file is still opened by its real name.
 */
#include "agent_tree.h"
#include "agents/agent_status_report.h"

#include <gtest/gtest.h>

namespace palvane::agents::testing {
namespace {

namespace fs = std::filesystem;
using palvane::testing::ScopedEnv;

// Two entries per agent in report order, configuration path then instruction path; agents without
// an instruction file contribute an empty string.
std::vector<std::string> paths_of(const std::vector<AgentStatus>& report) {
  std::vector<std::string> paths;
  for (const AgentStatus& status : report) {
    paths.push_back(status.path);
    paths.push_back(status.instruction_path);
  }
  return paths;
}

TEST(AgentFolders, FilesSitUnderTheThreeFolders) {
  AgentTree tree;
  const std::string home = tree.home().string();
  const std::string codex = tree.codex_home().string();
  EXPECT_EQ(paths_of(agent_status_report()),
            (std::vector<std::string>{
                home + "/.claude.json", home + "/.claude/CLAUDE.md",
                tree.app_data().string() + "/Claude/claude_desktop_config.json", "",
                codex + "/config.toml", codex + "/AGENTS.md", home + "/.cursor/mcp.json", ""}));
}

TEST(AgentFolders, AFolderEndingInASeparatorGetsNoSecond) {
  AgentTree tree;
  ScopedEnv profile("USERPROFILE", tree.home().string() + "/");
  EXPECT_EQ(agent_status_report()[claude_code].path, tree.home().string() + "/.claude.json");
}

// With USERPROFILE, HOME and CODEX_HOME unset, the home is empty and every home-based path becomes
// relative, codex's included, which falls back to .codex. APPDATA is still set by the tree, so the
// desktop path stays absolute. Files are written before the switch into work, and that folder is
// left first, since in is declared last.
TEST(AgentFolders, WithoutAHomeThePathsAreRelativeToTheWorkingFolder) {
  AgentTree tree;
  ScopedEnv profile("USERPROFILE", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv codex_env("CODEX_HOME", std::nullopt);
  const auto work = tree.root() / "work";
  write_file(work / ".claude.json", R"({"mcpServers":{"palvane":{}}})");
  write_file(work / ".claude" / "CLAUDE.md", "palvane");
  write_file(work / ".claude" / "settings.json", R"({"hooks":{"PostToolUse":"palvane"}})");
  write_file(work / ".codex" / "config.toml", "[mcp_servers.other]\n");
  write_file(work / ".cursor" / "mcp.json", "{}");
  ScopedWorkingFolder in(work);

  const auto report = agent_status_report();
  EXPECT_EQ(
      paths_of(report),
      (std::vector<std::string>{".claude.json", ".claude/CLAUDE.md",
                                tree.app_data().string() + "/Claude/claude_desktop_config.json", "",
                                ".codex/config.toml", ".codex/AGENTS.md", ".cursor/mcp.json", ""}));
  EXPECT_EQ(report[claude_code].status, "Configured");
  EXPECT_TRUE(report[claude_code].instructions);
  EXPECT_EQ(report[claude_code].edits, "Reference found (not executed)");
  EXPECT_EQ(report[codex].status, "Not configured");
  EXPECT_EQ(report[cursor].status, "Not configured");
}

// An empty USERPROFILE is taken as an empty folder rather than skipped, so HOME is not consulted
// even though it is set.
TEST(AgentFolders, AnEmptyProfileIsAnEmptyFolder) {
  AgentTree tree;
  ScopedEnv profile("USERPROFILE", "");
  ScopedEnv home("HOME", tree.root().string());
  EXPECT_EQ(agent_status_report()[cursor].path, ".cursor/mcp.json");
}

TEST(AgentFolders, WithoutUserProfileLinuxUsesHome) {
  AgentTree tree;
  ScopedEnv profile("USERPROFILE", std::nullopt);
  ScopedEnv home("HOME", tree.home().string());
  ScopedEnv codex_env("CODEX_HOME", std::nullopt);
  write_file(tree.home() / ".cursor" / "mcp.json", R"({"mcpServers":{"palvane":{}}})");
  const auto report = agent_status_report();
  EXPECT_EQ(report[cursor].status, "Configured");
  EXPECT_EQ(report[codex].path, tree.home().string() + "/.codex/config.toml");
}

// Only a nonempty, absolute XDG_CONFIG_HOME replaces HOME/.config. With neither variable, the
// folder is empty and the path is relative. APPDATA is unset once for all cases, while each
// iteration's ScopedEnv objects end with that iteration.
TEST(AgentFolders, WithoutAppDataLinuxUsesTheConfigFolder) {
  struct Case {
    std::string_view description;
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    std::string expected_folder;
  };
  AgentTree tree;
  const std::string config = tree.root().string() + "/xdg";
  const std::string home = tree.home().string();
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME", config, home, config},
      {"no XDG_CONFIG_HOME", std::nullopt, home, home + "/.config"},
      {"an empty XDG_CONFIG_HOME is ignored", "", home, home + "/.config"},
      {"a relative XDG_CONFIG_HOME is ignored", "xdg", home, home + "/.config"},
      {"neither", std::nullopt, std::nullopt, ""},
  };
  ScopedEnv app_data("APPDATA", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    ScopedEnv home_env("HOME", c.home);
    // Keeps the expected path free of a leading separator when the folder is empty, e.g.
    // "Claude/claude_desktop_config.json" in the neither case.
    const std::string prefix = c.expected_folder.empty() ? "" : c.expected_folder + "/";
    EXPECT_EQ(agent_status_report()[claude_desktop].path,
              prefix + "Claude/claude_desktop_config.json");
  }
}

// An unset CODEX_HOME falls back to .codex under the home. An empty one means the working folder
// itself, without any .codex step, so config.toml and AGENTS.md are read straight from work.
TEST(AgentFolders, CodexHome) {
  AgentTree tree;
  {
    SCOPED_TRACE("unset: under the home");
    ScopedEnv codex_env("CODEX_HOME", std::nullopt);
    write_file(tree.home() / ".codex" / "config.toml", "[mcp_servers.palvane]\n");
    const auto report = agent_status_report();
    EXPECT_EQ(report[codex].path, tree.home().string() + "/.codex/config.toml");
    EXPECT_EQ(report[codex].instruction_path, tree.home().string() + "/.codex/AGENTS.md");
    EXPECT_EQ(report[codex].status, "Configured");
  }
  {
    SCOPED_TRACE("empty: relative to the working folder");
    ScopedEnv codex_env("CODEX_HOME", "");
    const auto work = tree.root() / "work";
    write_file(work / "config.toml", "[mcp_servers.other]\n");
    write_file(work / "AGENTS.md", "Palvane keeps notes.");
    ScopedWorkingFolder in(work);
    const auto report = agent_status_report();
    EXPECT_EQ(report[codex].path, "config.toml");
    EXPECT_EQ(report[codex].instruction_path, "AGENTS.md");
    EXPECT_EQ(report[codex].status, "Not configured");
    EXPECT_TRUE(report[codex].instructions);
  }
}

TEST(AgentFolders, PathTextsReplaceBytesThatAreNoUtf8) {
  AgentTree tree;
  // The folder name holds a byte that is not UTF-8; the expected path shows U+FFFD, the Unicode
  // replacement character, in its place.
  const fs::path odd_home = tree.root() / "h\xFFme";
  write_file(odd_home / ".claude.json", R"({"mcpServers":{"palvane":{}}})");
  ScopedEnv profile("USERPROFILE", odd_home.string());
  const auto report = agent_status_report();
  EXPECT_EQ(report[claude_code].path, tree.root().string() + "/h\uFFFDme/.claude.json");
  // The file itself is still found by its real name.
  EXPECT_EQ(report[claude_code].status, "Configured");
}

} // namespace
} // namespace palvane::agents::testing
