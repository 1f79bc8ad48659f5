#include "platform/fresh_file.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/write_all.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

std::expected<void, std::string> write_fresh_file(const std::filesystem::path& path,
                                                  std::string_view bytes, mode_t mode) {
  // A leftover, or a link someone put there: O_EXCL below refuses both, so it goes first. When it
  // cannot go, that is the cause to report, not the "exists" of the open.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(system_error_text(errno));
  }
  Descriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
  if (!file.open()) {
    return std::unexpected(system_error_text(errno));
  }
  // The umask may have taken bits away.
  if (::fchmod(file.get(), mode) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  if (auto written = write_all(file.get(), bytes); !written) {
    return written;
  }
  if (::fsync(file.get()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  // A delayed write error can still show at close.
  // On Linux the descriptor is gone even when close reports EINTR.
  if (::close(file.release()) != 0 && errno != EINTR) {
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

} // namespace palvane::platform
