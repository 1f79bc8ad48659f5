#pragma once

#include <filesystem>
#include <optional>

namespace palvane::platform {

// An environment variable as a path, as the system gives it (an empty value stays empty);
// nothing when it is not set.
std::optional<std::filesystem::path> env_path(const char* name);

} // namespace palvane::platform
