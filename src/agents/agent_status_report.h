#pragma once

#include "agents/agent_status.h"

#include <vector>

namespace palvane::agents {

// The setup of Claude Code, Claude Desktop, Codex and Cursor, in that order, from the files
// under USERPROFILE, APPDATA and CODEX_HOME as they are set now. Reads only; never fails.
std::vector<AgentStatus> agent_status_report();

} // namespace palvane::agents
