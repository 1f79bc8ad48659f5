#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// Error texts are system_error_text's.

// Removes the entry at the path and, for a real folder, everything below it. Links are removed
// as links and never entered, wherever they point. Stops at the first failure, which leaves what
// was removed before it removed. A missing path is an error (ENOENT's text).
std::expected<void, std::string> remove_tree(const std::filesystem::path& path);

// Removes the folder only when it is empty, as a plain folder removal; anything else at the path
// is left alone and answers an error.
std::expected<void, std::string> remove_empty_folder(const std::filesystem::path& path);

// Renames a folder within its file system; an existing destination is not replaced.
std::expected<void, std::string> rename_folder(const std::filesystem::path& from,
                                               const std::filesystem::path& to);

} // namespace palvane::platform
