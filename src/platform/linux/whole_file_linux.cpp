/*
 * Reads a whole file under a size cap, and replaces a file by writing a temporary beside it and
 * renaming it over the original, so readers see either the old or the new contents. Errors come
 * back as the system's text for errno.
 */
#include "platform/linux/descriptor.h"
#include "platform/linux/write_all.h"
#include "platform/system_error_text.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

namespace {

std::unexpected<std::string> last_error() {
  return std::unexpected(system_error_text(errno));
}

} // namespace

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                        std::size_t max_bytes) {
  // O_NONBLOCK keeps the open from waiting when the path names a FIFO with no writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.open()) {
    return last_error();
  }
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return last_error();
    }
    if (got == 0) {
      return bytes;
    }
    // The cap is checked before appending: with max_bytes 100, 90 bytes held and 20 just read, the
    // sum of 110 fails with EFBIG.
    if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
      return std::unexpected(system_error_text(EFBIG));
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::expected<void, std::string> replace_whole_file(const std::filesystem::path& path,
                                                    std::string_view bytes) {
  struct stat old_file {};
  // The file must already exist, and its permission bits are copied onto the replacement.
  if (::stat(path.c_str(), &old_file) != 0) {
    return last_error();
  }
  // mkostemp fills in the six X's, and because the temporary sits in the same folder, the rename
  // stays on one file system.
  std::string temporary = path.string() + ".XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.open()) {
    return last_error();
  }
  const auto written = [&]() -> std::expected<void, std::string> {
    if (::fchmod(file.get(), old_file.st_mode & 07777) != 0) {
      return last_error();
    }
    if (auto all = write_all(file.get(), bytes); !all) {
      return all;
    }
    // The data reaches the disk before the name points at it.
    if (::fsync(file.get()) != 0) {
      return last_error();
    }
    // On Linux the descriptor is gone even when close reports EINTR.
    if (::close(file.release()) != 0 && errno != EINTR) {
      return last_error();
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      return last_error();
    }
    return {};
  }();
  // A failed step removes the temporary, so no stray copy is left beside the file.
  if (!written) {
    ::unlink(temporary.c_str());
  }
  return written;
}

} // namespace palvane::platform
