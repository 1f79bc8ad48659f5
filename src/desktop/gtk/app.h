/*
 * Declares the GTK shell, which is both the run loop and the app interface that bridge commands
 * see. The constructor wires the bridge commands, web context, injected bridge script and
 * second-instance serving. run schedules start on the event loop; start makes the panel window and
 * calls the setup hook. Page calls enter through on_message into answer_call, and emitted events
 * reach the page through deliver_event on the main thread.
 */
#pragma once

#include "desktop/desktop_shell.h"
#include "desktop/gtk/tray.h"
#include "desktop/gtk/window.h"

#include <memory>
#include <webkit2/webkit2.h>

namespace palvane::desktop::gtk {

// The builder's registrations. bridge is a non-owning pointer that the constructor, each page call
// and each event delivery dereference.
struct ShellHandlers {
  SecondInstanceHandler on_second_instance;
  SetupHook setup;
  WindowEventHandler on_window_event;
  shell::Bridge* bridge;
};

// The GTK shell once built: GTK is initialised and this copy holds the single-instance guard.
class GtkShell final : public DesktopShell, public shell::DesktopApp {
public:
  GtkShell(ShellContext context, ShellOptions options, ShellHandlers handlers,
           std::unique_ptr<platform::InstanceGuard> guard, std::string call_key);
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  [[noreturn]] void run() override;

  void emit(std::string_view event, const json::Value& payload) override;
  std::string_view version() const override { return context_.version; }
  shell::ShellWindow* find_window(std::string_view label) override;
  void exit(int code) override;
  void request_exit() override;
  std::expected<std::optional<shell::Monitor>, std::string>
  monitor_at(shell::ScreenPoint point) override;
  std::expected<std::optional<shell::Monitor>, std::string> primary_monitor() override;
  std::expected<void, std::string> add_tray_icon(shell::TrayIconSettings settings) override;

private:
  void start();
  bool may_navigate(std::string_view uri) const;
  bool shows_own_page() const;
  void deliver_event(const std::string& event, const std::string& payload_json);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void answer_call(JSCValue* message, WebKitScriptMessageReply* reply);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);

  // The const members are fixed at construction. web_ and content_ are set by the constructor,
  // window_ by start and tray_ by add_tray_icon.
  const ShellContext context_;
  const ShellOptions options_;
  const ShellHandlers handlers_;
  const std::unique_ptr<platform::InstanceGuard> guard_;
  const std::string call_key_;
  WebKitWebContext* web_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<PanelWindow> window_;
  std::unique_ptr<TrayIcon> tray_;
  // Set by exit; once the loop returns, run ends the process with this code. request_exit passes
  // 0.
  int exit_code_ = 0;
};

} // namespace palvane::desktop::gtk
