#include "platform/linux/descriptor.h"
#include "platform/system_error_text.h"
#include "platform/writer_claim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace palvane::platform {

namespace {

// flock: the lock belongs to the open file, so the kernel lets go of it when the process ends.
class FlockClaim final : public WriterClaim {
public:
  explicit FlockClaim(Descriptor entry) : entry_(std::move(entry)) {}

private:
  Descriptor entry_;
};

} // namespace

std::expected<std::unique_ptr<WriterClaim>, std::string>
claim_entry(const std::filesystem::path& path) {
  // Non-blocking: a FIFO planted at the path must not hold the open up.
  Descriptor entry(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!entry.open()) {
    return std::unexpected(system_error_text(errno));
  }
  while (::flock(entry.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) {
      return std::unexpected(system_error_text(errno));
    }
  }
  // A sweep may have claimed and removed the entry between its creation and this lock, so the
  // claim counts only for what the path still names.
  struct stat held {};
  struct stat named {};
  if (::fstat(entry.get(), &held) != 0 || ::lstat(path.c_str(), &named) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    return std::unexpected(system_error_text(ENOENT));
  }
  return std::make_unique<FlockClaim>(std::move(entry));
}

} // namespace palvane::platform
