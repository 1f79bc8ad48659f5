#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace palvane::platform {

// An environment variable as a path, as the system gives it (an empty value stays empty);
// nothing when it is not set.
std::optional<std::filesystem::path> env_path(const char* name);

// An environment variable as UTF-8 text; nothing when it is not set or is not valid Unicode.
std::optional<std::string> env_text(const char* name);

} // namespace palvane::platform
