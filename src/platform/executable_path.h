#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// The running executable's full path, read once on first use: later renames of the file are not
// followed. The error is the system's text when it cannot tell.
const std::expected<std::filesystem::path, std::string>& executable_path();

} // namespace palvane::platform
