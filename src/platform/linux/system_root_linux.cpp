/*
 * The default system root is a windows-root folder beside the executable, or a relative
 * windows-root when the executable's path is unknown.
 */
#include "platform/executable_path.h"
#include "platform/system_root.h"

namespace palvane::platform {

std::filesystem::path default_system_root() {
  const auto& executable = executable_path();
  return (executable ? executable->parent_path() : std::filesystem::path()) / "windows-root";
}

} // namespace palvane::platform
