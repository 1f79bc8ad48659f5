/*
 * Writes a whole byte range to a descriptor, retrying when a call is interrupted.
 */
#include "platform/linux/write_all.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <unistd.h>

namespace palvane::platform {

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(system_error_text(errno));
    }
    // A short write drops only what went out: 10 bytes with 4 written leave 6 for the next call.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

} // namespace palvane::platform
