#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace palvane::platform {

// Writes `bytes` as a new file at the path with the given permission bits, flushed to the disk
// before it answers. Whatever was at the path is deleted first; a link there is never followed.
// The error is the system's text of the first call that failed; a partly written file stays.
std::expected<void, std::string> write_fresh_file(const std::filesystem::path& path,
                                                  std::string_view bytes, mode_t mode);

} // namespace palvane::platform
