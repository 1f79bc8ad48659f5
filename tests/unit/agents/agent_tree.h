/*
 * Builds a throwaway user for the agent tests: a temporary root holding home, appdata and codex
 * folders, with USERPROFILE, APPDATA and CODEX_HOME overridden to point at them for as long as the
 * object lives. The position constants index the four-entry status report, and the note strings
 * are the exact texts the tests compare against. config_file maps a position to the path where the
 * report will look for that agent's configuration, and the other path helpers give the settings
 * and instruction files. Tests write their fixtures at those paths and then read the report.
 */
#pragma once

#include "support/scoped_env.h"
#include "support/scoped_working_folder.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace palvane::agents::testing {

// Report positions of the four agents.
inline constexpr std::size_t claude_code = 0;
inline constexpr std::size_t claude_desktop = 1;
inline constexpr std::size_t codex = 2;
inline constexpr std::size_t cursor = 3;

inline const std::string configured_note =
    "Palvane MCP entry found. Runtime connection and destination are not verified.";
inline const std::string not_configured_note =
    "No enabled Palvane MCP entry in this user configuration. Project settings are not scanned.";
inline const std::string not_found_note =
    "No user configuration found. Project settings are not scanned.";
inline const std::string unreadable_note = "Could not read this configuration file.";

using ::palvane::testing::write_file;

// A user of its own: USERPROFILE, APPDATA and CODEX_HOME point into a fresh folder, so no test
// sees the real configuration of whoever runs it.
class AgentTree {
public:
  // Members are built in declaration order, so root_ exists before the ScopedEnv members call
  // home(), app_data() and codex_home(), which all read root(); declaring root_ after them would
  // read an unconstructed TempDir. Destruction runs in reverse, so the variables are released
  // before the folder goes.
  AgentTree()
      : profile_("USERPROFILE", home().string()), app_data_env_("APPDATA", app_data().string()),
        codex_env_("CODEX_HOME", codex_home().string()) {}

  // These only form paths under the temporary root; nothing here creates the home, appdata or
  // codex folders.
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path app_data() const { return root() / "appdata"; }
  std::filesystem::path codex_home() const { return root() / "codex"; }

  // Where each agent's configuration lives in this tree, by report position.
  std::filesystem::path config_file(std::size_t agent) const {
    switch (agent) {
    case claude_code:
      return home() / ".claude.json";
    case claude_desktop:
      return app_data() / "Claude" / "claude_desktop_config.json";
    case codex:
      return codex_home() / "config.toml";
    // Every position other than the first three falls here, out-of-range values included, so they
    // all get the cursor path.
    default:
      return home() / ".cursor" / "mcp.json";
    }
  }
  std::filesystem::path claude_settings() const { return home() / ".claude" / "settings.json"; }
  std::filesystem::path claude_instructions() const { return home() / ".claude" / "CLAUDE.md"; }
  std::filesystem::path codex_instructions() const { return codex_home() / "AGENTS.md"; }

private:
  palvane::testing::TempDir root_;
  palvane::testing::ScopedEnv profile_;
  palvane::testing::ScopedEnv app_data_env_;
  palvane::testing::ScopedEnv codex_env_;
};

using ::palvane::testing::ScopedWorkingFolder;

} // namespace palvane::agents::testing
