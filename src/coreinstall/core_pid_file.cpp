#include "coreinstall/core_pid_file.h"

#include "platform/regular_file.h"
#include "text/utf8.h"

#include <limits>
#include <system_error>

namespace palvane::coreinstall {

namespace {

// Far beyond the few ids Core records; a larger file is not read into memory.
constexpr std::size_t kMaxPidFileBytes = 64 * 1024;

// An id beyond 32 bits names no process: it is skipped rather than cut to its low bits.
std::optional<std::uint32_t> process_id(const json::Value& value) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= kLargest) {
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  }
  // "-0" is read as a signed zero.
  if (value.is_number_integer() && value.get<std::int64_t>() == 0) {
    return 0;
  }
  return std::nullopt;
}

} // namespace

std::vector<std::uint32_t> collect_pids(const json::Value& value,
                                        std::span<const std::string_view> members) {
  std::vector<std::uint32_t> pids;
  if (!value.is_object()) {
    return pids;
  }
  for (const std::string_view name : members) {
    const auto member = value.find(name);
    if (member == value.end()) {
      continue;
    }
    if (const auto pid = process_id(*member)) {
      pids.push_back(*pid);
    }
  }
  return pids;
}

CorePidFile read_core_pid_file(const std::filesystem::path& script) {
  const std::filesystem::path file = script.parent_path() / kPidFileName;
  const auto bytes = platform::read_regular_file(file, kMaxPidFileBytes);
  if (!bytes || !text::is_valid_utf8(*bytes)) {
    return {};
  }
  const auto value = json::parse_strict(*bytes);
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (!value || error) {
    return {};
  }
  return {collect_pids(*value, kPidMembers), written};
}

} // namespace palvane::coreinstall
