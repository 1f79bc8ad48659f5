#include "platform/executable_path.h"
#include "platform/system_error_text.h"

#include <system_error>

namespace palvane::platform {

const std::expected<std::filesystem::path, std::string>& executable_path() {
  // /proc/self/exe follows a rename of the file, so it is read once, before any.
  static const std::expected<std::filesystem::path, std::string> path =
      []() -> std::expected<std::filesystem::path, std::string> {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
      return std::unexpected(system_error_text(error.value()));
    }
    return resolved;
  }();
  return path;
}

} // namespace palvane::platform
