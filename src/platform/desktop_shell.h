#pragma once

#include "platform/single_instance.h"
#include "shell/app_handle.h"
#include "shell/dispatch.h"
#include "shell/panel_geometry.h"
#include "shell/window.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::platform {

// The desktop shell: one event loop on the main thread, the panel window with its web view, the
// page served from the program, the page's command bridge and the single-instance guard.

struct ShellWindowSettings {
  std::string label;
  // The page's path among the page files, without the leading "/".
  std::string page;
  std::string title;
  // Logical pixels.
  int width = 0;
  int height = 0;
  bool visible = false;
  bool decorations = true;
  bool resizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool closable = true;
  bool private_browsing = false;
};

struct ShellPageFile {
  std::string content_type;
  std::string bytes;
  // The page document, served with the content security policy.
  bool is_document = false;
};

// What the shell is started with; read-only once built.
struct ShellContext {
  std::string product_name;
  std::string version;
  // Keys the single-instance guard, the website data folder and the automation session.
  std::string identifier;
  ShellWindowSettings window;
  std::string content_security_policy;
  // A page file by its request path ("/index.html"); nothing for a path that is not there.
  std::function<std::optional<ShellPageFile>(std::string_view path)> page_file;
  // The application icon as a PNG at least `pixels` square (or its largest).
  std::function<std::string_view(int pixels)> icon_png;
};

struct ShellOptions {
  // Lets one WebDriver session drive the panel's web view; off unless asked for.
  bool automation = false;
  // With automation only: one more origin that the panel may be navigated to, so that tests can
  // show what the bridge does with a page that is not the panel's own.
  std::optional<std::string> automation_foreign_origin;
};

class ShellWindow : public shell::Window {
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
  shell::WorkArea work_area;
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

class DesktopApp : public shell::AppHandle {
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

using SecondInstanceHandler = std::function<void(DesktopApp&, Handover)>;
using SetupHook = std::function<std::expected<void, std::string>(DesktopApp&)>;
using WindowEventHandler = std::function<void(ShellWindow&, WindowEvent&)>;
// Answers whether it took the call; a call it does not take is rejected as unknown.
using CommandDispatcher = std::function<bool(DesktopApp&, ShellWindow&, shell::CommandCall)>;

class DesktopShell {
public:
  virtual ~DesktopShell() = default;
  // Runs the event loop on this thread until an exit is asked for, then ends the process with
  // that code. Once the loop is ready it creates the window and calls the setup hook; a failed
  // hook ends the process with 101.
  [[noreturn]] virtual void run() = 0;
};

// The registrations, made before the shell is built.
class ShellBuilder {
public:
  ShellBuilder& single_instance(SecondInstanceHandler handler) {
    on_second_instance_ = std::move(handler);
    return *this;
  }
  ShellBuilder& setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
  }
  ShellBuilder& window_events(WindowEventHandler handler) {
    on_window_event_ = std::move(handler);
    return *this;
  }
  ShellBuilder& dispatcher(CommandDispatcher dispatcher) {
    dispatch_ = std::move(dispatcher);
    return *this;
  }

  // Builds the shell. The single-instance guard takes effect here: when a copy already runs, this
  // start is handed over to it (`mine`) and the process ends with 0 before any window exists.
  // The error describes why the shell cannot start, such as no display.
  std::expected<std::unique_ptr<DesktopShell>, std::string>
  build(ShellContext context, ShellOptions options, const Handover& mine);

private:
  SecondInstanceHandler on_second_instance_;
  SetupHook setup_;
  WindowEventHandler on_window_event_;
  CommandDispatcher dispatch_;
};

} // namespace palvane::platform
