#include "shell/panel.h"

namespace palvane::shell {

void show_panel(platform::DesktopApp& app) {
  platform::ShellWindow* window = app.find_window(kMainWindow);
  if (window == nullptr) {
    return;
  }
  [[maybe_unused]] const auto shown = window->show();
  [[maybe_unused]] const auto focused = window->set_focus();
}

void on_second_instance(platform::DesktopApp& app, const platform::Handover&) {
  show_panel(app);
}

std::expected<void, std::string> setup_panel(platform::DesktopApp& app) {
  show_panel(app);
  return {};
}

void on_panel_window_event(platform::ShellWindow& window, platform::WindowEvent& event) {
  if (event.kind == platform::WindowEventKind::close_requested) {
    event.close_prevented = true;
    [[maybe_unused]] const auto hidden = window.hide();
  }
}

} // namespace palvane::shell
