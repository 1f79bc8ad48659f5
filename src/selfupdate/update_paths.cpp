/*
 * Derives the two sibling paths used around an executable swap by replacing the extension on a
 * copy of the given path.
 */
#include "selfupdate/update_paths.h"

namespace palvane::selfupdate {

std::filesystem::path new_path_of(const std::filesystem::path& executable) {
  return std::filesystem::path(executable).replace_extension("exe.new");
}

std::filesystem::path old_path_of(const std::filesystem::path& executable) {
  return std::filesystem::path(executable).replace_extension("exe.old");
}

} // namespace palvane::selfupdate
