#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// Links here are name-surrogate links: symbolic links, and on Windows also directory junctions.
// Error texts are system_error_text's.

// The target the link at the path holds, as written into it; never followed further.
std::expected<std::filesystem::path, std::string>
read_link_target(const std::filesystem::path& link);

// Removes the link itself, never what it points at.
std::expected<void, std::string> remove_link(const std::filesystem::path& link);

} // namespace palvane::platform
