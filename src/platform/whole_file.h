#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::platform {

// Error texts are system_error_text's.

// The bytes of a file (links followed) of at most max_bytes bytes; a longer one is refused with
// the system's "file too large" text.
std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                        std::size_t max_bytes);

// Replaces the file's contents as one step: the bytes go to a new file beside it, with the old
// file's permission bits, flushed, then renamed over it. On failure the file is as it was and
// the new one is gone.
std::expected<void, std::string> replace_whole_file(const std::filesystem::path& path,
                                                    std::string_view bytes);

} // namespace palvane::platform
