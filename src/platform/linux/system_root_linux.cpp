#include "platform/executable_path.h"
#include "platform/system_root.h"

namespace palvane::platform {

std::filesystem::path default_system_root() {
  return executable_path().parent_path() / "windows-root";
}

} // namespace palvane::platform
