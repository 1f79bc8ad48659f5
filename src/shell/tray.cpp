/*
 * Creates the tray icon with its three-item menu and routes menu choices and icon clicks to the
 * panel, the page or program exit. Each path that shows the panel goes through show_panel, with
 * the click position when a click supplied one.
 */
#include "shell/tray.h"

#include "shell/panel.h"

namespace palvane::shell {

std::expected<void, std::string> setup_tray(DesktopApp& app) {
  TrayIconSettings tray;
  tray.id = kTrayId;
  tray.tooltip = kTrayTooltip;
  tray.menu = {
      {std::string(kOpenItem), "Open Palvane"},
      {std::string(kConsoleItem), "Open Console"},
      {std::string(kQuitItem), "Quit Palvane"},
  };
  // The left click is left to on_tray_click, which toggles the panel, so the menu opens only on
  // other clicks.
  tray.menu_on_left_click = false;
  tray.default_window_icon = true;
  tray.on_menu = on_tray_menu;
  tray.on_event = on_tray_click;
  // A failure is passed back unchanged, and the panel is then not shown.
  if (auto added = app.add_tray_icon(std::move(tray)); !added) {
    return added;
  }
  // At start-up there is no click, so no position is given.
  show_panel(app, std::nullopt);
  return {};
}

void on_tray_menu(DesktopApp& app, std::string_view item_id) {
  if (item_id == kOpenItem) {
    show_panel(app, std::nullopt);
  } else if (item_id == kConsoleItem) {
    app.emit(kOpenConsoleEvent, json::Value(nullptr));
  } else if (item_id == kQuitItem) {
    app.exit(0);
  }
}

void on_tray_click(DesktopApp& app, const TrayEvent& event) {
  if (event.kind != TrayEventKind::click || event.button != MouseButton::left ||
      event.state != ButtonState::up) {
    return;
  }
  ShellWindow* window = find_main_window(app);
  if (window == nullptr) {
    return;
  }
  // An unknown visibility (no value) counts as hidden, so the panel is shown.
  if (const auto visible = window->is_visible(); visible && *visible) {
    // A failed hide is ignored; the click has no other outcome.
    [[maybe_unused]] const auto hidden = window->hide();
    return;
  }
  show_panel(app, event.position);
}

} // namespace palvane::shell
