/*
 * Thin wrappers over rename and unlink that turn a failure into the system's text for errno.
 */
#include "platform/file_moves.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace palvane::platform {

std::expected<void, std::string> rename_file(const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
  // rename replaces an existing file at `to` without asking.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

std::expected<void, std::string> delete_file(const std::filesystem::path& path) {
  // unlink, not std::filesystem::remove, which would also take an empty folder.
  if (::unlink(path.c_str()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

} // namespace palvane::platform
