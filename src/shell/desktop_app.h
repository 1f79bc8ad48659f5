#pragma once

#include "shell/app_handle.h"
#include "shell/panel_geometry.h"
#include "shell/window.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::shell {

// What the program's tray and panel logic asks of the desktop it runs on; the desktop shell
// implements it on each system.

class ShellWindow : public Window {
public:
  virtual std::string_view label() const = 0;
  virtual std::expected<bool, std::string> is_visible() = 0;
  virtual std::expected<void, std::string> show() = 0;
  virtual std::expected<void, std::string> set_focus() = 0;
  // Physical pixels.
  virtual std::expected<void, std::string> set_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual std::expected<void, std::string> set_position(std::int32_t x, std::int32_t y) = 0;
};

// A point on the screen in physical pixels.
struct ScreenPoint {
  double x = 0;
  double y = 0;
};

struct Monitor {
  WorkArea work_area;
  double scale_factor = 1;
};

struct TrayMenuItem {
  std::string id;
  std::string text;
};

enum class TrayEventKind { click, double_click, enter, move, leave };
enum class MouseButton { left, right, middle };
enum class ButtonState { down, up };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  // Clicks only.
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::down;
  ScreenPoint position;
};

class DesktopApp;

struct TrayIconSettings {
  std::string id;
  std::string tooltip;
  // Enabled items without accelerators, in this order; the menu opens on a right click.
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = true;
  // The application's default window icon as the image, when it has one.
  bool default_window_icon = true;
  // Both on the main thread.
  std::function<void(DesktopApp&, std::string_view item_id)> on_menu;
  std::function<void(DesktopApp&, const TrayEvent&)> on_event;
};

class DesktopApp : public AppHandle {
public:
  // A web-view window by its label; none when there is no such window.
  virtual ShellWindow* find_window(std::string_view label) = 0;
  // Ends the event loop; the process then ends with `code`.
  virtual void exit(int code) = 0;
  // The monitor that contains the point; none when no monitor does.
  virtual std::expected<std::optional<Monitor>, std::string> monitor_at(ScreenPoint point) = 0;
  virtual std::expected<std::optional<Monitor>, std::string> primary_monitor() = 0;
  // Creates the menu and the tray icon, which stays until the process ends.
  virtual std::expected<void, std::string> add_tray_icon(TrayIconSettings settings) = 0;
};

enum class WindowEventKind { close_requested, focused, focus_lost };

struct WindowEvent {
  WindowEventKind kind;
  // For a close request: set by the handler to keep the window.
  bool close_prevented = false;
};

} // namespace palvane::shell
