#pragma once

#include <filesystem>
#include <string_view>

namespace palvane::coreinstall {

// USERPROFILE as the system gives it, else the platform's default profile (possibly empty).
std::filesystem::path user_profile_dir();

// Where a Core without a task lives or a new one goes, as an absolute path: PALVANE_HOME when set
// and not empty; else the profile's ".palvane", or the older Palvane\.core when only that one
// holds Core's config.toml.
std::filesystem::path default_core_home();

// The folder that holds the cabinet's documents for a home: Cabinet beside a ".core" home;
// Palvane\Cabinet beside a ".palvane" home unless only its own "cabinet" holds files; else
// the home's "cabinet". The home's name is matched without regard to case.
std::filesystem::path cabinet_dir_for_home(const std::filesystem::path& home);

// Where downloads of the release `version` (a checked version text) wait, as an absolute path:
// the profile's .palvane\staging\<version>, whatever the Core home.
std::filesystem::path staging_dir(std::string_view version);

} // namespace palvane::coreinstall
