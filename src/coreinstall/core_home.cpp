/*
 * Works out where Core's home, its cabinet folder and its staged downloads lie. The home is
 * PALVANE_HOME when that is set; otherwise it is whichever of two profile layouts holds
 * config.toml. The cabinet folder is then chosen from the home's last name and from which
 * candidate folders hold files.
 */
#include "coreinstall/core_home.h"

#include "coreinstall/tree_has_files.h"
#include "platform/env.h"
#include "platform/file_kind.h"
#include "platform/path_components.h"
#include "platform/path_text.h"
#include "platform/user_folders.h"
#include "text/unicode.h"

namespace palvane::coreinstall {

namespace {

// Resolved against the current folder once, here, so that later changes of it do not move Core.
std::filesystem::path made_absolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If absolute() fails, the path is kept as given.
  return error ? path : absolute;
}

bool holds_core_settings(const std::filesystem::path& home) {
  // Only a config.toml that platform::target_kind reports as a regular file counts.
  return platform::target_kind(home / "config.toml") == platform::FileKind::regular_file;
}

} // namespace

std::filesystem::path user_profile_dir() {
  return platform::env_path("USERPROFILE").value_or(platform::default_user_profile());
}

std::filesystem::path default_core_home() {
  // An empty PALVANE_HOME is treated as unset.
  if (auto home = platform::env_path("PALVANE_HOME"); home && !home->empty()) {
    return made_absolute(*home);
  }
  const std::filesystem::path profile = user_profile_dir();
  const std::filesystem::path current = profile / ".palvane";
  const std::filesystem::path older = profile / "Palvane" / ".core";
  // The older layout is chosen only when it has config.toml and .palvane lacks it; when both or
  // neither have it, .palvane is used.
  if (!holds_core_settings(current) && holds_core_settings(older)) {
    return made_absolute(older);
  }
  return made_absolute(current);
}

std::filesystem::path cabinet_dir_for_home(const std::filesystem::path& home) {
  const auto last = platform::last_component(home);
  // A home with no last component gives an empty name, which leads to the home's own "cabinet";
  // without a parent, the home itself stands in for the folder beside it.
  const std::string name = last ? text::to_lower(platform::display_text(*last)) : std::string();
  const std::filesystem::path beside = platform::parent(home).value_or(home);
  // X\Palvane\.core gives X\Palvane\Cabinet.
  if (name == ".core") {
    return beside / "Cabinet";
  }
  if (name == ".palvane") {
    // For X\.palvane, the shared folder is X\Palvane\Cabinet and the home's own is
    // X\.palvane\cabinet.
    const std::filesystem::path shared = beside / "Palvane" / "Cabinet";
    const std::filesystem::path own = home / "cabinet";
    // The plain layout only when its cabinet has documents and the shared one has none.
    return tree_has_files(own) && !tree_has_files(shared) ? own : shared;
  }
  return home / "cabinet";
}

std::filesystem::path staging_dir(std::string_view version) {
  return made_absolute(user_profile_dir() / ".palvane" / "staging" / version);
}

} // namespace palvane::coreinstall
