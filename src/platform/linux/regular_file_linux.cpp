#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

namespace {

FileReadError classify_errno(int error) {
  return error == ENOENT || error == ENOTDIR ? FileReadError::not_found : FileReadError::failed;
}

class ReadOnlyFile {
public:
  explicit ReadOnlyFile(const std::filesystem::path& path)
      // O_NONBLOCK: should the path turn into a FIFO after the check, opening must not wait.
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  int get() const { return fd_; }

private:
  int fd_;
};

} // namespace

std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
  // Look before opening: opening a device can have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::unexpected(classify_errno(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(FileReadError::not_regular);
  }
  ReadOnlyFile file(path);
  if (file.get() < 0) {
    return std::unexpected(classify_errno(errno));
  }
  if (::fstat(file.get(), &info) != 0) {
    return std::unexpected(FileReadError::failed);
  }
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(FileReadError::not_regular);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    return std::unexpected(FileReadError::too_large);
  }
  // The size is only a hint (files under /proc report 0, others grow): read to the end, capped.
  std::string bytes(std::min(max_bytes, static_cast<std::size_t>(info.st_size)) + 1, '\0');
  std::size_t used = 0;
  while (true) {
    if (used == bytes.size()) {
      bytes.resize(std::min(max_bytes, bytes.size() * 2) + 1);
    }
    const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(FileReadError::failed);
    }
    if (got == 0) {
      break;
    }
    used += static_cast<std::size_t>(got);
    if (used > max_bytes) {
      return std::unexpected(FileReadError::too_large);
    }
  }
  bytes.resize(used);
  return bytes;
}

} // namespace palvane::platform
