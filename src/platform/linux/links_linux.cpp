/*
 * Reads and removes symbolic links without touching their targets; both first lstat the path and
 * answer EINVAL's text for anything that is not a link.
 */
#include "platform/links.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

std::expected<std::filesystem::path, std::string>
read_link_target(const std::filesystem::path& link) {
  struct stat info {};
  if (::lstat(link.c_str(), &info) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  if (!S_ISLNK(info.st_mode)) {
    return std::unexpected(system_error_text(EINVAL));
  }
  // st_size may be 0 for some file systems; grow until the target fits.
  std::string target(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::unexpected(system_error_text(errno));
    }
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return std::filesystem::path(target);
    }
    // readlink truncates without saying so, so a length equal to the buffer may be cut off: 256
    // becomes 512 and the read repeats.
    target.resize(target.size() * 2);
  }
}

std::expected<void, std::string> remove_link(const std::filesystem::path& link) {
  struct stat info {};
  if (::lstat(link.c_str(), &info) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  if (!S_ISLNK(info.st_mode)) {
    return std::unexpected(system_error_text(EINVAL));
  }
  if (::unlink(link.c_str()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

} // namespace palvane::platform
