#pragma once

#include "platform/desktop_shell.h"

namespace palvane::shell {

inline constexpr std::string_view kMainWindow = "main";

// Shows the panel window "main" and gives it the focus; nothing when there is no such window.
// Errors of the window are dropped.
void show_panel(platform::DesktopApp& app);

// A later start of the program: its arguments and folder change nothing; the panel is shown.
void on_second_instance(platform::DesktopApp& app, const platform::Handover& handover);

// The setup hook, once the window exists: shows the panel for the first time.
std::expected<void, std::string> setup_panel(platform::DesktopApp& app);

// A close request of the panel hides it instead: the program runs on.
void on_panel_window_event(platform::ShellWindow& window, platform::WindowEvent& event);

} // namespace palvane::shell
