#pragma once

#include "agents/agent_status.h"
#include "agents/known_agents.h"

#include <filesystem>
#include <span>
#include <vector>

namespace palvane::agents {

// One status per row, in row order, from reading files only. The row's exact name decides the
// extras: "Claude Code" has the instruction file home/.claude/CLAUDE.md and the hooks in
// home/.claude/settings.json, "Codex" the instruction file codex_home/AGENTS.md.
std::vector<AgentStatus> scan_agents(const std::filesystem::path& home,
                                     const std::filesystem::path& codex_home,
                                     std::span<const AgentConfig> rows);

} // namespace palvane::agents
