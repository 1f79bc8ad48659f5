#include "platform/env.h"
#include "platform/user_folders.h"

namespace palvane::platform {

std::filesystem::path default_user_profile() {
  return env_path("HOME").value_or(std::filesystem::path());
}

std::filesystem::path default_app_data() {
  // The XDG rules ignore an empty or relative XDG_CONFIG_HOME.
  if (auto config = env_path("XDG_CONFIG_HOME"); config && config->is_absolute()) {
    return *config;
  }
  const auto home = env_path("HOME");
  if (!home || home->empty()) {
    return {};
  }
  return *home / ".config";
}

} // namespace palvane::platform
