/*
 * Builds one status per agent row by reading files only. For each row, the instruction file (where
 * the row's name has one) is checked for the product name, and the hook checks are filled in for
 * the one agent that has a settings file. The configuration is then read, parsed as TOML or JSON
 * by its format, and searched for enabled product MCP entries. Any stage can end the row early,
 * and whatever it set so far stays in the returned status.
 */
#include "agents/scan_agents.h"

#include "agents/config_text.h"
#include "agents/hook_check.h"
#include "agents/mcp_entries.h"
#include "agents/product_mention.h"
#include "agents/toml_config.h"
#include "platform/path_text.h"

#include <fmt/format.h>
#include <optional>

namespace palvane::agents {

namespace {

// Shown in the startup and edits fields of every row other than the one whose settings file holds
// hooks.
constexpr std::string_view not_checked = "Not checked for this agent";

bool instructions_mention_palvane(const std::filesystem::path& file) {
  const auto text = read_utf8_file(file);
  // A missing or unreadable instruction file counts as no mention, not as an error.
  return text && mentions_palvane(*text);
}

std::optional<std::filesystem::path> instruction_file(const AgentConfig& row,
                                                      const std::filesystem::path& home,
                                                      const std::filesystem::path& codex_home) {
  if (row.name == "Claude Code") {
    return home / ".claude/CLAUDE.md";
  }
  if (row.name == "Codex") {
    return codex_home / "AGENTS.md";
  }
  // Other rows leave instructions and instruction_path at their defaults.
  return std::nullopt;
}

// Parses the configuration, or sets the status and note that say why it cannot be used.
std::optional<json::Value> parse_config(const AgentConfig& row, std::string_view text,
                                        AgentStatus& status) {
  if (row.format == ConfigFormat::toml) {
    auto document = parse_toml_config(text);
    if (document) {
      return std::move(*document);
    }
    status.status = "Check configuration";
    // Only a syntax error carries a line; a document nested too deeply gets the generic note.
    status.note = document.error().kind == TomlError::Kind::syntax
                      ? fmt::format("Invalid TOML near line {}. Check the file in your editor.",
                                    document.error().line)
                      : "Invalid configuration";
    return std::nullopt;
  }
  // The agents take the last of a repeated member, so the report does too.
  auto document = json::parse_last_member_wins(text);
  if (document) {
    return std::move(*document);
  }
  status.status = "Check configuration";
  status.note = "Invalid JSON";
  return std::nullopt;
}

AgentStatus scan_agent(const AgentConfig& row, const std::filesystem::path& home,
                       const std::filesystem::path& codex_home) {
  AgentStatus status;
  status.name = row.name;
  status.path = platform::display_text(row.config_file);
  if (const auto instructions = instruction_file(row, home, codex_home)) {
    status.instructions = instructions_mention_palvane(*instructions);
    status.instruction_path = platform::display_text(*instructions);
  }
  // These are the defaults for a missing file; the later steps overwrite them only when the file
  // can be read.
  status.status = "Not found";
  status.note = "No user configuration found. Project settings are not scanned.";
  if (row.name == "Claude Code") {
    const auto settings = home / ".claude/settings.json";
    status.startup = check_hook(settings, "SessionStart");
    status.edits = check_hook(settings, "PostToolUse");
  } else {
    status.startup = not_checked;
    status.edits = not_checked;
  }

  const auto text = read_utf8_file(row.config_file);
  if (!text) {
    // Any other read problem keeps the "Not found" status and note set above.
    if (text.error() == ReadProblem::unreadable) {
      status.status = "Unreadable";
      status.note = "Could not read this configuration file.";
    }
    return status;
  }
  const auto document = parse_config(row, *text, status);
  if (!document) {
    return status;
  }
  status.entries = count_palvane_entries(*document, row.mcp_key);
  // Entries switched off by "enabled": false or "disabled": true are not counted, so a file
  // holding only those reads as "Not configured".
  if (status.entries > 0) {
    status.status = "Configured";
    status.note = "Palvane MCP entry found. Runtime connection and destination are not verified.";
  } else {
    status.status = "Not configured";
    status.note =
        "No enabled Palvane MCP entry in this user configuration. Project settings are not "
        "scanned.";
  }
  return status;
}

} // namespace

std::vector<AgentStatus> scan_agents(const std::filesystem::path& home,
                                     const std::filesystem::path& codex_home,
                                     std::span<const AgentConfig> rows) {
  std::vector<AgentStatus> report;
  // Reserved once, because every row adds exactly one status.
  report.reserve(rows.size());
  for (const AgentConfig& row : rows) {
    report.push_back(scan_agent(row, home, codex_home));
  }
  return report;
}

} // namespace palvane::agents
