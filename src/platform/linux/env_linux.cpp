#include "platform/env.h"

#include <cstdlib>

namespace palvane::platform {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

} // namespace palvane::platform
