#pragma once

#include "config/window_settings.h"
#include "platform/single_instance.h"
#include "shell/bridge.h"
#include "shell/desktop_app.h"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::desktop {

// The desktop shell: one event loop on the main thread, the panel window with its web view, the
// page served from the program, the page's command bridge and the single-instance guard.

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
  config::WindowSettings window;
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

using SecondInstanceHandler = std::function<void(shell::DesktopApp&, platform::Handover)>;
using SetupHook = std::function<std::expected<void, std::string>(shell::DesktopApp&)>;
using WindowEventHandler = std::function<void(shell::ShellWindow&, shell::WindowEvent&)>;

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
  // For `patience` the guard waits for the running copy to let go before handing over to it: a
  // copy that is known to be ending.
  ShellBuilder& single_instance(SecondInstanceHandler handler,
                                std::chrono::milliseconds patience = {}) {
    on_second_instance_ = std::move(handler);
    instance_patience_ = patience;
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
  // The page's calls go through this bridge, which must outlive the shell.
  ShellBuilder& bridge(shell::Bridge& bridge) {
    bridge_ = &bridge;
    return *this;
  }

  // Builds the shell. The single-instance guard takes effect here: when a copy already runs, this
  // start is handed over to it (`mine`) and the process ends with 0 before any window exists.
  // The error describes why the shell cannot start, such as no display.
  std::expected<std::unique_ptr<DesktopShell>, std::string>
  build(ShellContext context, ShellOptions options, const platform::Handover& mine);

private:
  SecondInstanceHandler on_second_instance_;
  std::chrono::milliseconds instance_patience_{0};
  SetupHook setup_;
  WindowEventHandler on_window_event_;
  shell::Bridge* bridge_ = nullptr;
};

} // namespace palvane::desktop
