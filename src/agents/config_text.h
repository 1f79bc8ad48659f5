#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace palvane::agents {

// The report reads on the UI thread: anything larger is refused instead of read.
inline constexpr std::size_t max_config_bytes = 64 * 1024 * 1024;

enum class ReadProblem {
  missing,    // the file does not exist
  unreadable, // anything else: access denied, a folder, a FIFO or device, too large, not UTF-8
};

// An agent's file as UTF-8 text, unchanged (a byte-order mark is kept).
std::expected<std::string, ReadProblem> read_utf8_file(const std::filesystem::path& path);

} // namespace palvane::agents
