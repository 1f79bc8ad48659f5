#include "platform/executable_path.h"

#include <system_error>

namespace palvane::platform {

const std::filesystem::path& executable_path() {
  static const std::filesystem::path path = [] {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : resolved;
  }();
  return path;
}

} // namespace palvane::platform
