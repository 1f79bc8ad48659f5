#pragma once

#include "platform/desktop_shell.h"

namespace palvane::platform::gtk {

// Makes the application icon, at the desktop's standard icon size, the default icon of every
// window. Answers false, leaving no default icon, when the icon cannot be read.
bool set_default_window_icon(const ShellContext& context);

} // namespace palvane::platform::gtk
