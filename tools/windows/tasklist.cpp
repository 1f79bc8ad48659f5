// tasklist /FI "PID eq N" /FO CSV /NH: one process by id, as a CSV line without header.
#include "platform/linux/process_tree.h"
#include "tools.h"

#include <charconv>
#include <fmt/format.h>
#include <fstream>
#include <limits>

namespace palvane::tools {

namespace {

std::optional<pid_t> pid_filter(std::string_view filter) {
  // "PID eq 4120"; the words in any letter case, as tasklist reads them.
  if (filter.size() < 8 || !iequals(filter.substr(0, 7), "PID eq ")) {
    refuse("the filter must be \"PID eq <number>\"");
  }
  const std::string_view digits = filter.substr(7);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value > 4294967295u) {
    refuse("the filter must be \"PID eq <number>\"");
  }
  if (value == 0 || value > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt; // names no process here
  }
  return static_cast<pid_t>(value);
}

// The image name as Windows shows it: the executable's file name, with ".exe" where it has none.
std::string image_name(pid_t pid) {
  std::error_code error;
  std::string name =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename();
  if (error || name.empty()) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
  }
  if (name.size() < 4 || !iequals(name.substr(name.size() - 4), ".exe")) {
    name += ".exe";
  }
  return name;
}

// Resident memory as "45,032 K".
std::string memory_text(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  unsigned long long kilobytes = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      kilobytes = std::stoull(line.substr(6));
    }
  }
  std::string digits = std::to_string(kilobytes);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits + " K";
}

} // namespace

int tasklist(const Invocation& call) {
  const auto& a = call.arguments;
  if (a.size() != 5 || !iequals(a[0], "/FI") || !iequals(a[2], "/FO") || !iequals(a[3], "CSV") ||
      !iequals(a[4], "/NH")) {
    refuse("expected /FI \"PID eq <number>\" /FO CSV /NH");
  }
  const auto pid = pid_filter(a[1]);
  if (!pid || !platform::process_is_running(*pid)) {
    print_line(stdout, "INFO: No tasks are running which match the specified criteria.");
    return 0;
  }
  print_line(stdout, fmt::format("\"{}\",\"{}\",\"Console\",\"1\",\"{}\"", image_name(*pid), *pid,
                                 memory_text(*pid)));
  return 0;
}

} // namespace palvane::tools
