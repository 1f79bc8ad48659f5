#pragma once

#include <string_view>

namespace palvane::config {

// The panel window, the program's only one. The shell's defaults hold for everything not here.
struct WindowSettings {
  std::string_view label = "main";
  // Served from the embedded page files.
  std::string_view page = "index.html";
  std::string_view title;
  // Logical pixels; the panel is sized again for the monitor each time it is shown.
  int width = 360;
  int height = 620;
  // Created hidden: the tray or a second start shows it.
  bool visible = false;
  bool decorations = false;
  bool resizable = false;
  bool always_on_top = true;
  bool skip_taskbar = true;
  // Closing hides the panel instead.
  bool closable = true;
  // A private web view would lose the page's local storage, and with it the saved connections.
  bool private_browsing = false;
};

WindowSettings main_window_settings();

} // namespace palvane::config
