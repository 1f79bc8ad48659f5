#pragma once

#include <chrono>
#include <cstdint>

namespace palvane::platform {

enum class ProcessWait {
  ended,      // the process ended within the limit
  time_up,    // it still ran when the limit was reached
  not_opened, // no process to wait for: ended already, an id no process can have, or no way
              // to watch one
};

// Waits up to `limit` for the process with that id to end; never waits for an id that cannot be
// opened.
ProcessWait wait_for_process_end(std::uint32_t id, std::chrono::milliseconds limit);

} // namespace palvane::platform
