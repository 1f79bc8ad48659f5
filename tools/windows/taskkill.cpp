// taskkill /PID N /T /F: ends the process and all its descendants at once.
#include "platform/linux/process_tree.h"
#include "tools.h"

#include <charconv>
#include <fmt/format.h>
#include <limits>

namespace palvane::tools {

int taskkill(const Invocation& call) {
  const auto& a = call.arguments;
  if (a.size() != 4 || !iequals(a[0], "/PID") || !iequals(a[2], "/T") || !iequals(a[3], "/F")) {
    refuse("expected /PID <number> /T /F");
  }
  std::uint64_t value = 0;
  const std::string& digits = a[1];
  // from_chars accepts no sign and no spaces, and the whole text must be digits. Values above 2^32
  // − 1 are refused like text that is not a number.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value > 4294967295u) {
    refuse("the process id must be a decimal number");
  }
  // PID 0 and PID 1 answer "Access is denied" with exit code 1, without any signal being sent.
  if (value <= 1) {
    // The system's own processes are not for killing, here as on Windows.
    print_line(stderr,
               fmt::format("ERROR: The process with PID {} could not be terminated.", value));
    print_line(stderr, "Reason: Access is denied.");
    return 1;
  }
  // A number that fits in 32 bits but exceeds pid_t cannot name a process, so it falls through to
  // "not found" with exit code 128.
  const auto killed = value <= static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())
                          ? platform::kill_process_tree(static_cast<pid_t>(value))
                          : std::vector<platform::ProcessStat>{};
  if (killed.empty()) {
    print_line(stderr, fmt::format("ERROR: The process \"{}\" not found.", value));
    return 128;
  }
  // One line is printed for each process ended, naming its parent's PID.
  for (const platform::ProcessStat& process : killed) {
    print_line(stdout, fmt::format("SUCCESS: The process with PID {} (child process of PID {}) has "
                                   "been terminated.",
                                   process.pid, process.parent));
  }
  return 0;
}

} // namespace palvane::tools
