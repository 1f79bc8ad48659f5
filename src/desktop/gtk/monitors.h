#pragma once

#include "desktop/desktop_shell.h"

namespace palvane::desktop::gtk {

// The monitors of the default display, in physical pixels (GDK's logical pixels times the
// monitor's scale factor).
std::expected<std::optional<shell::Monitor>, std::string>
monitor_containing(shell::ScreenPoint point);
std::expected<std::optional<shell::Monitor>, std::string> primary_monitor();

} // namespace palvane::desktop::gtk
