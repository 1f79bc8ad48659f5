#include "shell/panel.h"

#include "shell/panel_geometry.h"

namespace palvane::shell {

namespace {

std::optional<Monitor> found(std::expected<std::optional<Monitor>, std::string> monitor) {
  // An error from a monitor query is treated the same as no monitor found.
  return monitor ? *monitor : std::nullopt;
}

std::optional<Monitor> monitor_for(DesktopApp& app, std::optional<ScreenPoint> position) {
  if (position) {
    // A point that lies on no monitor falls back to the primary monitor.
    if (auto under = found(app.monitor_at(*position))) {
      return under;
    }
  }
  return found(app.primary_monitor());
}

} // namespace

ShellWindow* find_main_window(DesktopApp& app) {
  return app.find_window(kMainWindow);
}

void show_panel(DesktopApp& app, std::optional<ScreenPoint> position) {
  ShellWindow* window = find_main_window(app);
  if (window == nullptr) {
    return;
  }
  // Without any monitor the window keeps its size and place, but it is still shown and focused.
  if (const auto monitor = monitor_for(app, position)) {
    const PanelGeometry panel = panel_geometry(monitor->work_area, monitor->scale_factor);
    [[maybe_unused]] const auto sized = window->set_size(panel.width, panel.height);
    [[maybe_unused]] const auto placed = window->set_position(panel.x, panel.y);
  }
  [[maybe_unused]] const auto shown = window->show();
  [[maybe_unused]] const auto focused = window->set_focus();
}

void on_second_instance(DesktopApp& app, const platform::Handover&) {
  show_panel(app, std::nullopt);
}

void on_panel_window_event(ShellWindow& window, WindowEvent& event) {
  if (event.kind == WindowEventKind::close_requested) {
    // Preventing the close keeps the window and falls through to hide it; focused events return
    // without hiding.
    event.close_prevented = true;
  } else if (event.kind != WindowEventKind::focus_lost) {
    return;
  }
  [[maybe_unused]] const auto hidden = window.hide();
}

} // namespace palvane::shell
