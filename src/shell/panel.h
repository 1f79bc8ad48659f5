#pragma once

#include "platform/single_instance.h"
#include "shell/desktop_app.h"

#include <optional>

namespace palvane::shell {

inline constexpr std::string_view kMainWindow = "main";

// The panel window "main"; none when there is no such window.
ShellWindow* find_main_window(DesktopApp& app);

// Sizes and places the panel in the bottom-right corner of the monitor that contains `position`
// (the primary monitor without one, or when no monitor is found), then shows and focuses it.
// Nothing when there is no panel window; errors of the window and the monitors are dropped.
void show_panel(DesktopApp& app, std::optional<ScreenPoint> position);

// A later start of the program: its arguments and folder change nothing; the panel is shown.
void on_second_instance(DesktopApp& app, const platform::Handover& handover);

// A close request and a lost focus hide the panel: the program runs on.
void on_panel_window_event(ShellWindow& window, WindowEvent& event);

} // namespace palvane::shell
