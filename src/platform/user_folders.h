#pragma once

#include <filesystem>

namespace palvane::platform {

// The profile folder to use when USERPROFILE is not set: none (an empty path) on Windows; on
// Linux $HOME, empty when that is unset too.
std::filesystem::path default_user_profile();

// The roaming application-data folder to use when APPDATA is not set: none (an empty path) on
// Windows; on Linux $XDG_CONFIG_HOME, else ~/.config, empty when neither can be told.
std::filesystem::path default_app_data();

} // namespace palvane::platform
