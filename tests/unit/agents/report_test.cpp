/*
 * Checks the status report for each coding agent against golden text, using files written under a
 * fresh AgentTree. Each test writes configuration files under the tree and builds the report with
 * agent_status_report(). It then compares the report's compact JSON with an expected literal in
 * which @ROOT@ stands for the tree's root path. Both sides go through json::to_compact_text, so
 * spacing and line breaks in the literals never matter. The last test checks that the agent_status
 * command, run in a child process, returns the same report.
 */
#include "agent_tree.h"
#include "agents/agent_status_report.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace palvane::agents::testing {
namespace {

// The expected report's compact text: @ROOT@ stands for the tree's folder.
std::string expected_text(std::string_view pretty, const AgentTree& tree) {
  // Replaces each occurrence of the placeholder in turn; for example "@ROOT@/codex/config.toml"
  // becomes the root path followed by /codex/config.toml.
  std::string text(pretty);
  const std::string placeholder = "@ROOT@";
  for (auto at = text.find(placeholder); at != text.npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), tree.root().string());
  }
  // A strict parse both checks that the golden literal is well-formed JSON and lets it be
  // reprinted compactly; a parse failure is reported with its own error text.
  auto parsed = json::parse_strict(text);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return json::to_compact_text(*parsed);
}

// The report in the same compact form that expected_text produces, so the two strings compare
// equal only when the JSON values match member for member.
std::string report_text() {
  return json::to_compact_text(to_json(agent_status_report()));
}

// With no files written, all four agents are Not found with zero entries. Only Claude Code and
// Codex still name an instruction path, and only Claude Code checks hooks; the others say Not
// checked for this agent.
TEST(AgentReport, NothingInstalled) {
  AgentTree tree;
  EXPECT_EQ(report_text(), expected_text(R"json([
    {"name": "Claude Code", "status": "Not found", "path": "@ROOT@/home/.claude.json",
     "entries": 0, "note": "No user configuration found. Project settings are not scanned.",
     "instructions": false, "instruction_path": "@ROOT@/home/.claude/CLAUDE.md",
     "startup": "No user hook configuration", "edits": "No user hook configuration"},
    {"name": "Claude Desktop", "status": "Not found",
     "path": "@ROOT@/appdata/Claude/claude_desktop_config.json",
     "entries": 0, "note": "No user configuration found. Project settings are not scanned.",
     "instructions": false, "instruction_path": "",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"},
    {"name": "Codex", "status": "Not found", "path": "@ROOT@/codex/config.toml",
     "entries": 0, "note": "No user configuration found. Project settings are not scanned.",
     "instructions": false, "instruction_path": "@ROOT@/codex/AGENTS.md",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"},
    {"name": "Cursor", "status": "Not found", "path": "@ROOT@/home/.cursor/mcp.json",
     "entries": 0, "note": "No user configuration found. Project settings are not scanned.",
     "instructions": false, "instruction_path": "",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"}
  ])json",
                                         tree));
}

TEST(AgentReport, CompleteReportGolden) {
  AgentTree tree;
  // There are four servers: one disabled, one whose command is a bare npx with no arguments, and
  // two others. The expected report below counts 2 entries for Claude Code.
  write_file(tree.config_file(claude_code), R"({
    "mcpServers": {
      "palvane": {"command": "npx", "args": ["-y", "palvane-mcp"]},
      "notes": {"command": "palvane-mcp", "disabled": true},
      "memory": {"command": "/opt/palvane/bin/palvane-mcp"},
      "files": {"command": "npx"}
    }
  })");
  // An existing CLAUDE.md is what turns instructions to true for Claude Code.
  write_file(tree.claude_instructions(), "Always brief Palvane at the start.\n");
  // The SessionStart hook names palvane, so startup reads Reference found (not executed). The
  // PostToolUse hook does not name it, so edits reads No Palvane reference found.
  write_file(tree.claude_settings(), R"({"hooks": {
    "SessionStart": [{"hooks": [{"type": "command", "command": "palvane brief"}]}],
    "PostToolUse": [{"hooks": [{"type": "command", "command": "prettier --write"}]}]
  }})");
  // A UTF-8 byte order mark comes before otherwise valid JSON, and the expected report below gives
  // Invalid JSON for it.
  write_file(tree.config_file(claude_desktop), "\xEF\xBB\xBF{\"mcpServers\": {}}");
  write_file(tree.config_file(codex), "[mcp_servers.palvane]\ncommand = \"npx\" args\n");
  // This AGENTS.md exists, yet the expected Codex row gives instructions false once the
  // configuration fails to parse.
  write_file(tree.codex_instructions(), "Keep answers short.\n");
  // A directory at the configuration path cannot be read as a file, which gives Unreadable.
  std::filesystem::create_directories(tree.config_file(cursor));

  EXPECT_EQ(report_text(), expected_text(R"json([
    {"name": "Claude Code", "status": "Configured", "path": "@ROOT@/home/.claude.json",
     "entries": 2,
     "note": "Palvane MCP entry found. Runtime connection and destination are not verified.",
     "instructions": true, "instruction_path": "@ROOT@/home/.claude/CLAUDE.md",
     "startup": "Reference found (not executed)", "edits": "No Palvane reference found"},
    {"name": "Claude Desktop", "status": "Check configuration",
     "path": "@ROOT@/appdata/Claude/claude_desktop_config.json",
     "entries": 0, "note": "Invalid JSON",
     "instructions": false, "instruction_path": "",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"},
    {"name": "Codex", "status": "Check configuration", "path": "@ROOT@/codex/config.toml",
     "entries": 0, "note": "Invalid TOML near line 2. Check the file in your editor.",
     "instructions": false, "instruction_path": "@ROOT@/codex/AGENTS.md",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"},
    {"name": "Cursor", "status": "Unreadable", "path": "@ROOT@/home/.cursor/mcp.json",
     "entries": 0, "note": "Could not read this configuration file.",
     "instructions": false, "instruction_path": "",
     "startup": "Not checked for this agent", "edits": "Not checked for this agent"}
  ])json",
                                         tree));
}

// Two setups are tried: a Codex file with only a table header, and a Cursor file that is not JSON.
// Neither an empty argument object nor one with an unknown member may make the command fail.
TEST(AgentReport, TheCommandAnswersTheReportAndNeverRejects) {
  AgentTree tree;
  write_file(tree.config_file(codex), "[mcp_servers.palvane]\n");
  write_file(tree.config_file(cursor), "not json");
  // Computed in this process before the runs; the child reads the same files, so its value must
  // match this one exactly.
  const json::Value expected = to_json(agent_status_report());
  for (const std::string args : {"{}", R"({"unused": 1})"}) {
    SCOPED_TRACE(args);
    const auto run = palvane::testing::run_invoke({"agent_status", args});
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    EXPECT_EQ(run.lines[0].value("ok", false), true);
    EXPECT_EQ(json::to_compact_text(run.lines[0]["value"]), json::to_compact_text(expected));
    // One report row per agent, four in all.
    ASSERT_EQ(run.lines[0]["value"].size(), 4u);
  }
}

} // namespace
} // namespace palvane::agents::testing
