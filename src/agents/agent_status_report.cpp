/*
 * Builds the Agents report from the environment as it is at each call: it resolves the home,
 * app-data and Codex folders, then scans the known agents' files found under them.
 */
#include "agents/agent_status_report.h"

#include "agents/known_agents.h"
#include "agents/scan_agents.h"
#include "platform/env.h"
#include "platform/user_folders.h"

namespace palvane::agents {

std::vector<AgentStatus> agent_status_report() {
  // An unset USERPROFILE or APPDATA falls back to the platform's default folder, so the report
  // still has paths to check.
  const auto home = platform::env_path("USERPROFILE").value_or(platform::default_user_profile());
  const auto app_data = platform::env_path("APPDATA").value_or(platform::default_app_data());
  // A CODEX_HOME set to an empty value stays empty.
  const auto codex_home = platform::env_path("CODEX_HOME").value_or(home / ".codex");
  return scan_agents(home, codex_home, known_agents(home, app_data, codex_home));
}

} // namespace palvane::agents
