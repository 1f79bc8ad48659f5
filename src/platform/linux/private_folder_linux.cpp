#include "platform/linux/descriptor.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

namespace {

std::unexpected<std::string> refused(const std::filesystem::path& folder, std::string_view why) {
  return std::unexpected("the folder " + folder.string() +
                         " was not made private: " + std::string(why));
}

} // namespace

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  // A parent that cannot be made shows as the folder's own failure below.
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return refused(folder, system_error_text(errno));
  }
  // Changed through the descriptor it was checked on, so a link put in its place meanwhile
  // cannot pass the change on to its target.
  Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.open()) {
    if (errno != ELOOP && errno != ENOTDIR) {
      return refused(folder, system_error_text(errno));
    }
    // The system tells a link and a file apart by neither error.
    struct stat entry {};
    const bool link = ::lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    return refused(folder, link ? "it is a link" : "it is not a folder");
  }
  struct stat info {};
  if (::fstat(opened.get(), &info) != 0) {
    return refused(folder, system_error_text(errno));
  }
  if (info.st_uid != ::geteuid()) {
    return refused(folder, "another user owns it");
  }
  // The umask may have taken the owner's own bits, or an older start left it open to others.
  if ((info.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) != 0) {
    return refused(folder, system_error_text(errno));
  }
  return {};
}

} // namespace palvane::platform
