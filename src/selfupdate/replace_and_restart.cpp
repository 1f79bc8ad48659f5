/*
 * Finishes a self-update: writes the new bytes to the new path beside the executable, swaps the
 * two files, starts the executable's path with --after-update and this process's id, then calls
 * request_exit. A failure at any step undoes the earlier ones, and request_exit is called only on
 * success.
 */
#include "selfupdate/replace_and_restart.h"

#include "platform/current_process.h"
#include "platform/path_text.h"
#include "selfupdate/swap_executable.h"
#include "selfupdate/update_paths.h"

namespace palvane::selfupdate {

std::expected<void, std::string> replace_and_restart(const std::filesystem::path& executable,
                                                     std::string_view new_executable,
                                                     const std::function<void()>& request_exit,
                                                     SystemSteps& steps) {
  const std::filesystem::path new_path = new_path_of(executable);
  if (auto written = steps.write_executable(new_path, new_executable); !written) {
    return std::unexpected("Cannot write " + platform::display_text(new_path) + " (" +
                           written.error() +
                           "). Move Palvane Companion to a folder you can write to.");
  }
  auto old_path = swap_executable(executable, new_path, steps);
  if (!old_path) {
    (void)steps.remove(new_path);
    return std::unexpected(std::move(old_path.error()));
  }
  // The started copy waits for this id to end, then deletes the old file.
  const std::vector<std::string> arguments{"--after-update",
                                           std::to_string(platform::current_process_id())};
  // Undone in reverse order: the new file leaves the executable's path before the old one is moved
  // back into it.
  if (auto started = steps.start(executable, arguments); !started) {
    // The verified copy stays at the new path for a later try.
    (void)steps.rename(executable, new_path);
    (void)steps.rename(*old_path, executable);
    return std::unexpected("The new Companion did not start (" + started.error() +
                           "); kept the current one.");
  }
  request_exit();
  return {};
}

} // namespace palvane::selfupdate
