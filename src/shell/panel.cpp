#include "shell/panel.h"

#include "shell/panel_geometry.h"

namespace palvane::shell {

namespace {

std::optional<platform::Monitor>
found(std::expected<std::optional<platform::Monitor>, std::string> monitor) {
  return monitor ? *monitor : std::nullopt;
}

std::optional<platform::Monitor> monitor_for(platform::DesktopApp& app,
                                             std::optional<platform::ScreenPoint> position) {
  if (position) {
    if (auto under = found(app.monitor_at(*position))) {
      return under;
    }
  }
  return found(app.primary_monitor());
}

} // namespace

platform::ShellWindow* find_main_window(platform::DesktopApp& app) {
  return app.find_window(kMainWindow);
}

void show_panel(platform::DesktopApp& app, std::optional<platform::ScreenPoint> position) {
  platform::ShellWindow* window = find_main_window(app);
  if (window == nullptr) {
    return;
  }
  if (const auto monitor = monitor_for(app, position)) {
    const PanelGeometry panel = panel_geometry(monitor->work_area, monitor->scale_factor);
    [[maybe_unused]] const auto sized = window->set_size(panel.width, panel.height);
    [[maybe_unused]] const auto placed = window->set_position(panel.x, panel.y);
  }
  [[maybe_unused]] const auto shown = window->show();
  [[maybe_unused]] const auto focused = window->set_focus();
}

void on_second_instance(platform::DesktopApp& app, const platform::Handover&) {
  show_panel(app, std::nullopt);
}

void on_panel_window_event(platform::ShellWindow& window, platform::WindowEvent& event) {
  if (event.kind == platform::WindowEventKind::close_requested) {
    event.close_prevented = true;
  } else if (event.kind != platform::WindowEventKind::focus_lost) {
    return;
  }
  [[maybe_unused]] const auto hidden = window.hide();
}

} // namespace palvane::shell
