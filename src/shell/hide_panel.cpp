/*
 * Hides the calling window for the page's hide_panel command, turning a missing window or a failed
 * hide into a rejection.
 */
#include "shell/hide_panel.h"

namespace palvane::shell {

CommandResult hide_panel(Window* calling_window) {
  if (calling_window == nullptr) {
    return std::unexpected(std::string("There is no calling window to hide."));
  }
  if (auto hidden = calling_window->hide(); !hidden) {
    return std::unexpected(std::move(hidden.error()));
  }
  return json::Value(nullptr);
}

} // namespace palvane::shell
