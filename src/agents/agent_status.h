#pragma once

#include "json/strict_json.h"
#include <cstdint>
#include <span>
#include <string>

namespace palvane::agents {

// What the Agents page shows for one agent.
struct AgentStatus {
  std::string name;
  // "Not found", "Unreadable", "Check configuration", "Not configured" or "Configured"
  std::string status;
  std::string path; // the configuration file
  std::uint64_t entries = 0;
  std::string note;
  bool instructions = false;
  std::string instruction_path; // empty for agents without an instruction file
  std::string startup;          // the "SessionStart" hook text
  std::string edits;            // the "PostToolUse" hook text
};

// The record's nine members in the order above.
json::Value to_json(const AgentStatus& status);

json::Value to_json(std::span<const AgentStatus> report);

} // namespace palvane::agents
