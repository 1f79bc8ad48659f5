/*
 * Lists the four agents the report knows. For each it gives the path of the configuration file,
 * the file's format and the member that holds the MCP servers.
 */
#include "agents/known_agents.h"

namespace palvane::agents {

std::vector<AgentConfig> known_agents(const std::filesystem::path& home,
                                      const std::filesystem::path& app_data,
                                      const std::filesystem::path& codex_home) {
  // Only Codex uses TOML, with the key mcp_servers; the three JSON agents all use mcpServers.
  return {
      {"Claude Code", home / ".claude.json", ConfigFormat::json, "mcpServers"},
      {"Claude Desktop", app_data / "Claude/claude_desktop_config.json", ConfigFormat::json,
       "mcpServers"},
      {"Codex", codex_home / "config.toml", ConfigFormat::toml, "mcp_servers"},
      {"Cursor", home / ".cursor/mcp.json", ConfigFormat::json, "mcpServers"},
  };
}

} // namespace palvane::agents
