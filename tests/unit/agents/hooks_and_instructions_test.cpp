/*
 * Tests the two text checks beside the configuration: the hooks in the claude_code settings file
 * and the instruction files. For hooks, the SessionStart and PostToolUse members of the hooks
 * object are each searched for the product word in any case, and the results show as startup and
 * edits; other events and the rest of the file are ignored. The other agents read "Not checked for
 * this agent". check_hook is also called directly to show that a matching command is never run.
 * Instruction files count when their text names the product, and only two agents have one.
 */
#include "agent_tree.h"
#include "agents/agent_status_report.h"
#include "agents/hook_check.h"

#include <gtest/gtest.h>

namespace palvane::agents::testing {
namespace {

constexpr std::string_view found = "Reference found (not executed)";
constexpr std::string_view no_reference = "No Palvane reference found";

struct HookCase {
  std::string_view description;
  std::string settings;
  std::string_view startup;
  std::string_view edits;
};

TEST(ClaudeHooks, EachEventIsCheckedOnItsOwn) {
  const std::vector<HookCase> cases = {
      {"a command path in a folder named after the product",
       R"({"hooks":{"SessionStart":[{"matcher":"","hooks":[{"type":"command",
           "command":"C:\\Users\\me\\PalVane\\brief.cmd"}]}]}})",
       found, no_reference},
      {"an edit hook only", R"({"hooks":{"PostToolUse":[{"command":"palvane note"}]}})",
       no_reference, found},
      {"both events", R"({"hooks":{"SessionStart":"PALVANE","PostToolUse":{"PalVane":1}}})", found,
       found},
      {"a text escaped in the file", R"({"hooks":{"SessionStart":"\u0050ALVANE start"}})", found,
       no_reference},
      {"other hooks", R"({"hooks":{"SessionStart":[{"command":"git status"}]}})", no_reference,
       no_reference},
      {"the product named outside the hooks",
       R"({"palvane":true,"hooks":{"Stop":"palvane","SessionStart":null}})", no_reference,
       no_reference},
      {"hooks that are no object", R"({"hooks":["SessionStart","palvane"]})", no_reference,
       no_reference},
      {"no hooks", R"({"model":"x"})", no_reference, no_reference},
      {"a document that is no object", R"(["palvane"])", no_reference, no_reference},
      {"invalid JSON", R"({"hooks":{"SessionStart":"palvane"},})", "Configuration invalid",
       "Configuration invalid"},
      {"a byte-order mark", "\xEF\xBB\xBF{}", "Configuration invalid", "Configuration invalid"},
      {"the later of two hook lists counts",
       R"({"hooks":{"SessionStart":"palvane"},"hooks":{"PostToolUse":"palvane"}})", no_reference,
       found},
      {"an event given twice counts by its last value",
       R"({"hooks":{"SessionStart":"palvane","SessionStart":"git","PostToolUse":"git",
           "PostToolUse":"palvane"}})",
       no_reference, found},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.description);
    AgentTree tree;
    write_file(tree.claude_settings(), c.settings);
    const auto report = agent_status_report();
    EXPECT_EQ(report[claude_code].startup, c.startup);
    EXPECT_EQ(report[claude_code].edits, c.edits);
    for (std::size_t other : {claude_desktop, codex, cursor}) {
      EXPECT_EQ(report[other].startup, "Not checked for this agent");
      EXPECT_EQ(report[other].edits, "Not checked for this agent");
    }
  }
}

// The command would create the marker file if it ran; the check must report a reference while the
// marker stays absent.
TEST(ClaudeHooks, AHookIsNeverRun) {
  AgentTree tree;
  const auto marker = tree.root() / "palvane-hook-ran";
  const std::string command = "touch " + marker.string();
  write_file(tree.claude_settings(),
             R"({"hooks":{"SessionStart":[{"type":"command","command":")" + command + R"("}]}})");
  EXPECT_EQ(check_hook(tree.claude_settings(), "SessionStart"), found);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

struct InstructionCase {
  std::string_view description;
  std::string text;
  bool mentions;
};

// A leading byte-order mark does not hide the word, but text that is not UTF-8 counts as no
// mention even though it contains the word. Without a configuration file, claude_code stays Not
// found whatever its instructions say.
TEST(AgentInstructions, MentionOfTheProductInAnyCase) {
  const std::vector<InstructionCase> cases = {
      {"lower case", "Use palvane for memory.\n", true},
      {"capitals", "# PALVANE\n", true},
      {"after a byte-order mark", "\xEF\xBB\xBFPalvane", true},
      {"a related word only", "Use the cabinet.\n", false},
      {"an empty file", "", false},
      {"not UTF-8", "palvane \xFF", false},
  };
  for (const InstructionCase& c : cases) {
    SCOPED_TRACE(c.description);
    AgentTree tree;
    write_file(tree.claude_instructions(), c.text);
    write_file(tree.codex_instructions(), c.text);
    const auto report = agent_status_report();
    EXPECT_EQ(report[claude_code].instructions, c.mentions);
    EXPECT_EQ(report[codex].instructions, c.mentions);
    EXPECT_EQ(report[claude_code].instruction_path, tree.claude_instructions().string());
    EXPECT_EQ(report[codex].instruction_path, tree.codex_instructions().string());
    // Only the configuration file decides the status.
    EXPECT_EQ(report[claude_code].status, "Not found");
  }
}

// Instruction files placed where the other two agents keep their configuration are ignored, and
// those agents report an empty instruction path.
TEST(AgentInstructions, OnlyClaudeCodeAndCodexHaveThem) {
  AgentTree tree;
  write_file(tree.app_data() / "Claude" / "CLAUDE.md", "palvane");
  write_file(tree.home() / ".cursor" / "AGENTS.md", "palvane");
  const auto report = agent_status_report();
  for (std::size_t agent : {claude_desktop, cursor}) {
    EXPECT_FALSE(report[agent].instructions);
    EXPECT_EQ(report[agent].instruction_path, "");
  }
}

} // namespace
} // namespace palvane::agents::testing
