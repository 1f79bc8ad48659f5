#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// Renames a file within its file system, replacing a file already at `to`. The error is the
// system's text.
std::expected<void, std::string> rename_file(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

// Deletes the entry at the path, which must not be a folder (an empty one stays). The error is
// the system's text, a missing file included.
std::expected<void, std::string> delete_file(const std::filesystem::path& path);

} // namespace palvane::platform
