/*
 * Swaps the executable for the new file with two renames: first the executable to its old path,
 * then the new file to the executable's path. It returns the old path so the caller can undo the
 * swap or delete the old file.
 */
#include "selfupdate/swap_executable.h"

#include "platform/path_text.h"
#include "selfupdate/update_paths.h"

namespace palvane::selfupdate {

std::expected<std::filesystem::path, std::string>
swap_executable(const std::filesystem::path& executable, const std::filesystem::path& new_path,
                SystemSteps& steps) {
  const std::filesystem::path old_path = old_path_of(executable);
  // A leftover of an earlier update; the rename below replaces it anyway where it can.
  (void)steps.remove(old_path);
  if (auto moved = steps.rename(executable, old_path); !moved) {
    return std::unexpected("Cannot replace " + platform::display_text(executable) + " (" +
                           moved.error() +
                           "). Move Palvane Companion to a folder you can write to, such as "
                           "Downloads or Desktop.");
  }
  // When this rename fails, the old file is moved back so the executable's path still holds a
  // copy.
  if (auto placed = steps.rename(new_path, executable); !placed) {
    (void)steps.rename(old_path, executable);
    return std::unexpected("Cannot place the new Companion at " +
                           platform::display_text(executable) + ": " + placed.error());
  }
  return old_path;
}

} // namespace palvane::selfupdate
