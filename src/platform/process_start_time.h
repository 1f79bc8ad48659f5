#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace palvane::platform {

// When the process started, on the clock of file times, so that it can be set against a file's
// last write; nothing when no process has the id. A process that has ended but is not yet reaped
// still has its start time.
std::optional<std::filesystem::file_time_type> process_start_time(std::uint32_t pid);

} // namespace palvane::platform
