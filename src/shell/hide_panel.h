#pragma once

#include "shell/command.h"

namespace palvane::shell {

// Hides the window that made the call; null also when it was hidden already. Rejects with the
// shell's text when hiding fails, and when the call came from no window at all.
CommandResult hide_panel(Window* calling_window);

} // namespace palvane::shell
