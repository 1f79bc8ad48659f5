#pragma once

#include "platform/desktop_shell.h"

namespace palvane::platform::gtk {

// The monitors of the default display, in physical pixels (GDK's logical pixels times the
// monitor's scale factor).
std::expected<std::optional<Monitor>, std::string> monitor_containing(ScreenPoint point);
std::expected<std::optional<Monitor>, std::string> primary_monitor();

} // namespace palvane::platform::gtk
