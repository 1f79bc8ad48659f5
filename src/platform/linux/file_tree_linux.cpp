/*
 * Removes whole trees and empty folders, and renames folders without replacing. remove_tree lstats
 * the path: a non-folder, a link included, is unlinked, while a folder is opened without following
 * links and emptied through descriptors by empty_folder. empty_folder recurses into each subfolder
 * before removing it, and the top folder goes last with rmdir. Each step stops at the first errno,
 * so a failure can leave the tree partly removed.
 */
#include "platform/file_tree.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstdio> // renameat2
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

namespace {

// Empties the folder open at `folder`, working through descriptors so that no entry is reached
// through a link swapped in on the way. Answers the first errno, or 0.
int empty_folder(int folder) {
  // fdopendir takes the descriptor over; a duplicate keeps ours for unlinkat.
  const int listing_fd = ::dup(folder);
  if (listing_fd < 0) {
    return errno;
  }
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listing_fd);
    return error;
  }
  int failure = 0;
  for (;;) {
    // readdir answers null both at the end and on error; errno, cleared before each call, tells
    // them apart, and 0 ends the loop with success.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW: a link to a folder is seen as a link and unlinked below, never entered.
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      failure = errno;
      break;
    }
    if (S_ISDIR(info.st_mode)) {
      // O_NOFOLLOW makes the open fail if the entry became a link after the fstatat.
      const int child =
          ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        failure = errno;
        break;
      }
      // The subfolder is removed only once it has been emptied without error.
      failure = empty_folder(child);
      ::close(child);
      if (failure == 0 && ::unlinkat(folder, entry->d_name, AT_REMOVEDIR) != 0) {
        failure = errno;
      }
    } else if (::unlinkat(folder, entry->d_name, 0) != 0) {
      failure = errno;
    }
    if (failure != 0) {
      break;
    }
  }
  ::closedir(listing);
  return failure;
}

int remove_entry(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return errno;
  }
  if (!S_ISDIR(info.st_mode)) {
    // A link to a folder is not a folder to lstat, so only the link is removed.
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    return errno;
  }
  const int failure = empty_folder(folder);
  ::close(folder);
  if (failure != 0) {
    return failure;
  }
  // rmdir fails with ENOTEMPTY if entries appeared after the emptying.
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
  if (const int failure = remove_entry(path); failure != 0) {
    return std::unexpected(system_error_text(failure));
  }
  return {};
}

// rmdir alone, so a folder that still holds entries is refused, not emptied.
std::expected<void, std::string> remove_empty_folder(const std::filesystem::path& path) {
  if (::rmdir(path.c_str()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

std::expected<void, std::string> rename_folder(const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
  // RENAME_NOREPLACE: an existing destination stays, as MoveFileEx without replacing.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // An existing destination fails here with EEXIST's text.
    return std::unexpected(system_error_text(errno));
  }
  return {};
}

} // namespace palvane::platform
