#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace palvane::agents {

enum class ConfigFormat { json, toml };

// An agent's user-level configuration file and the member that holds its MCP servers.
struct AgentConfig {
  std::string name;
  std::filesystem::path config_file;
  ConfigFormat format = ConfigFormat::json;
  std::string mcp_key;
};

// Claude Code, Claude Desktop, Codex and Cursor, in report order. An empty folder leaves the
// file's path relative to the working folder.
std::vector<AgentConfig> known_agents(const std::filesystem::path& home,
                                      const std::filesystem::path& app_data,
                                      const std::filesystem::path& codex_home);

} // namespace palvane::agents
