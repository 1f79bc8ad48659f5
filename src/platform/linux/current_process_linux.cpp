/*
 * Answers this process's id from getpid as an unsigned 32-bit number.
 */
#include "platform/current_process.h"

#include <unistd.h>

namespace palvane::platform {

std::uint32_t current_process_id() {
  return static_cast<std::uint32_t>(::getpid());
}

} // namespace palvane::platform
