#pragma once

#include "desktop/desktop_shell.h"

namespace palvane::desktop::gtk {

// Makes the application icon, at the desktop's standard icon size, the default icon of every
// window. Answers false, leaving no default icon, when the icon cannot be read.
bool set_default_window_icon(const ShellContext& context);

} // namespace palvane::desktop::gtk
