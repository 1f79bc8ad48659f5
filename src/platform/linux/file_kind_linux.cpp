/*
 * Classifies the entry at a path as link, folder, regular file, other or absent. entry_kind and
 * inspect_entry use lstat, so a link is reported as a link, while target_kind follows links
 * through stat. entry_kind and target_kind fold every failure into absent; only inspect_entry
 * reports errors other than a missing entry.
 */
#include "platform/file_kind.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <sys/stat.h>

namespace palvane::platform {

namespace {

FileKind kind_of_mode(mode_t mode) {
  if (S_ISLNK(mode)) {
    return FileKind::link;
  }
  if (S_ISDIR(mode)) {
    return FileKind::folder;
  }
  if (S_ISREG(mode)) {
    return FileKind::regular_file;
  }
  return FileKind::other;
}

} // namespace

FileKind entry_kind(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? kind_of_mode(info.st_mode) : FileKind::absent;
}

std::expected<FileKind, std::string> inspect_entry(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    return kind_of_mode(info.st_mode);
  }
  // A missing folder on the way is as good as a missing entry.
  if (errno == ENOENT || errno == ENOTDIR) {
    return FileKind::absent;
  }
  return std::unexpected(system_error_text(errno));
}

FileKind target_kind(const std::filesystem::path& path) {
  struct stat info {};
  // A dangling link, or one stat cannot follow, gives absent here.
  return ::stat(path.c_str(), &info) == 0 ? kind_of_mode(info.st_mode) : FileKind::absent;
}

} // namespace palvane::platform
