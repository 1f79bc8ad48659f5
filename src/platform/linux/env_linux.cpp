/*
 * Reads environment variables: env_path takes the value's bytes as a path whatever they hold,
 * while env_text accepts only a value that is valid UTF-8; an unset variable gives nothing for
 * both.
 */
#include "platform/env.h"
#include "text/utf8.h"

#include <cstdlib>

namespace palvane::platform {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !text::is_valid_utf8(value)) {
    return std::nullopt;
  }
  return std::string(value);
}

} // namespace palvane::platform
