#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

enum class FileReadError {
  not_found,   // nothing at the path, or a folder on the way is missing or is no folder
  not_regular, // a folder, FIFO, device or socket: never opened for reading
  too_large,   // more bytes than the caller allows
  failed,      // anything else, such as access denied or an I/O error
};

// Reads a whole regular file (symbolic links followed) of at most max_bytes bytes. It never
// waits on a FIFO or device and never holds more than max_bytes + 1 bytes in memory.
std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes);

} // namespace palvane::platform
