#pragma once

#include "shell/desktop_app.h"

#include <string_view>

namespace palvane::shell {

inline constexpr std::string_view kTrayId = "palvane";
inline constexpr std::string_view kTrayTooltip = "Palvane Companion";
inline constexpr std::string_view kOpenItem = "open";
inline constexpr std::string_view kConsoleItem = "console";
inline constexpr std::string_view kQuitItem = "quit";
inline constexpr std::string_view kOpenConsoleEvent = "open-console";

// The setup hook: the tray icon with its menu, then the panel for the first time. A tray icon or
// menu that cannot be made is the error, and start-up fails.
std::expected<void, std::string> setup_tray(DesktopApp& app);

// "open" shows the panel, "console" asks the page to open the console, "quit" ends the program
// with 0; any other id does nothing.
void on_tray_menu(DesktopApp& app, std::string_view item_id);

// The release of a left click shows the panel on the clicked monitor, or hides it when visible;
// every other event does nothing.
void on_tray_click(DesktopApp& app, const TrayEvent& event);

} // namespace palvane::shell
