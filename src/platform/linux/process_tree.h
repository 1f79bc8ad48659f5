#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

namespace palvane::platform {

// What /proc tells about one process.
struct ProcessStat {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';
  unsigned long long start_time = 0; // clock ticks after boot; tells a reused id apart
  // Exited but not yet reaped, or being torn down: no longer running.
  bool ended() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

std::optional<ProcessStat> read_process_stat(pid_t pid);

// Whether the process runs (exists and has not ended).
bool process_is_running(pid_t pid);

// Stops the process and every descendant it has (found through parent links, so none can fork
// away meanwhile), then kills them all with SIGKILL. Answers the processes killed, each listed
// after its descendants; empty when the process is not running.
std::vector<ProcessStat> kill_process_tree(pid_t root);

} // namespace palvane::platform
