#pragma once

#include "json/strict_json.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace palvane::coreinstall {

// Core writes it beside the service script that the task runs; the Companion only reads it.
inline constexpr std::string_view kPidFileName = "palvane.pid";

// The members of palvane.pid that name Core's processes, in the order they are tested.
inline constexpr std::array<std::string_view, 2> kPidMembers{"api", "supervisor"};

// The members' values, in the order of the names, that are non-negative integers within 32 bits;
// any other value, and any value of something that is no object, is skipped.
std::vector<std::uint32_t> collect_pids(const json::Value& value,
                                        std::span<const std::string_view> members);

struct CorePidFile {
  std::vector<std::uint32_t> pids;
  // When the file was last written; only a process started no later than this can be Core's.
  std::optional<std::filesystem::file_time_type> written;
};

// The palvane.pid beside the script: its ids of kPidMembers, none when it is missing,
// unreadable, not UTF-8 or not JSON.
CorePidFile read_core_pid_file(const std::filesystem::path& script);

} // namespace palvane::coreinstall
