/*
 * On Linux a path is its native bytes: argument_text and path_of_text pass them through unchanged,
 * and only display_text makes them valid UTF-8, replacing what is not, for showing.
 */
#include "platform/path_text.h"
#include "text/utf8.h"

namespace palvane::platform {

std::string display_text(const std::filesystem::path& path) {
  return text::lossy_utf8(path.native());
}

std::string argument_text(const std::filesystem::path& path) {
  return path.native();
}

std::filesystem::path path_of_text(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

PathFlavour native_path_flavour() {
  return PathFlavour::posix;
}

} // namespace palvane::platform
