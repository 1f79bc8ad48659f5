#include "platform/path_text.h"
#include "text/utf8.h"

namespace palvane::platform {

std::string display_text(const std::filesystem::path& path) {
  return text::lossy_utf8(path.native());
}

std::string argument_text(const std::filesystem::path& path) {
  return path.native();
}

} // namespace palvane::platform
