#include "platform/env.h"
#include "platform/file_kind.h"
#include "platform/linux/instance_folder.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {

namespace {

bool is_private(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The runtime folder, open, when it is what the XDG rules ask of it: a folder itself, not a link,
// of this user and closed to others. Whoever else can write there could swap the program's folder
// for one of their own.
std::optional<Descriptor> open_runtime_folder(const std::filesystem::path& runtime) {
  if (!runtime.is_absolute()) {
    return std::nullopt;
  }
  Descriptor folder(::open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.open() || ::fstat(folder.get(), &info) != 0 || !is_private(info)) {
    return std::nullopt;
  }
  return folder;
}

// As GLib does, the user's cache folder.
std::optional<std::filesystem::path> cache_folder() {
  if (auto cache = env_path("XDG_CACHE_HOME"); cache && cache->is_absolute()) {
    return *cache;
  }
  if (auto home = env_path("HOME"); home && home->is_absolute()) {
    return *home / ".cache";
  }
  return std::nullopt;
}

std::unexpected<std::string> not_private(const std::filesystem::path& folder) {
  return std::unexpected("the single-instance folder " + folder.string() +
                         " is not a private folder of this user");
}

// The folder `name` in `parent`, made private to this user if it is new, and checked.
std::expected<InstanceFolder, std::string> open_private_child(int parent, const char* name,
                                                              const std::filesystem::path& path) {
  const bool made = ::mkdirat(parent, name, 0700) == 0;
  if (!made && errno != EEXIST) {
    return std::unexpected(describe_failure("cannot create", path, errno));
  }
  Descriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.open()) {
    if (errno == ELOOP || errno == ENOTDIR) {
      return not_private(path);
    }
    return std::unexpected(describe_failure("cannot open", path, errno));
  }
  // The umask may have taken the owner's own bits away.
  if (made && ::fchmod(folder.get(), 0700) != 0) {
    return std::unexpected(describe_failure("cannot make private", path, errno));
  }
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0) {
    return std::unexpected(describe_failure("cannot examine", path, errno));
  }
  if (!is_private(info)) {
    return not_private(path);
  }
  return InstanceFolder{std::move(folder), path};
}

// <cache>/<identifier> is the web view's cache base; the lock takes a folder of its own inside
// it. A base this makes is this user's alone; one that is there is left to the start of the web
// view, which closes it. A link there is followed, as the web view follows it: the folder below
// is the one checked.
std::expected<InstanceFolder, std::string>
open_cache_instance_folder(const std::filesystem::path& base) {
  if (entry_kind(base) == FileKind::absent) {
    if (auto made = make_private_folder(base); !made) {
      return std::unexpected(made.error());
    }
  }
  Descriptor parent(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.open()) {
    return std::unexpected(describe_failure("cannot open", base, errno));
  }
  return open_private_child(parent.get(), "instance", base / "instance");
}

} // namespace

std::expected<InstanceFolder, std::string> open_instance_folder(std::string_view identifier) {
  const std::string name(identifier);
  const auto runtime = env_path("XDG_RUNTIME_DIR");
  const bool runtime_set = runtime && !runtime->empty();
  if (runtime_set) {
    if (auto parent = open_runtime_folder(*runtime)) {
      return open_private_child(parent->get(), name.c_str(), *runtime / name);
    }
  }
  const auto cache = cache_folder();
  if (!cache) {
    return std::unexpected(std::string(
        runtime_set
            ? "no folder for the single-instance lock: XDG_RUNTIME_DIR is not a private "
              "folder of this user and HOME is unset"
            : "no folder for the single-instance lock: XDG_RUNTIME_DIR and HOME are unset"));
  }
  const std::filesystem::path base = *cache / name;
  if (runtime_set) {
    std::fputs(("XDG_RUNTIME_DIR (" + runtime->string() +
                ") is not a private folder of this user; the single-instance lock is kept in " +
                (base / "instance").string() + " instead.\n")
                   .c_str(),
               stderr);
  }
  return open_cache_instance_folder(base);
}

} // namespace palvane::platform
