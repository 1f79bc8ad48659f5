#include "desktop/gtk/app.h"

#include "desktop/automation.h"
#include "desktop/gtk/bridge_script.h"
#include "desktop/gtk/icon.h"
#include "desktop/gtk/main_thread.h"
#include "desktop/gtk/monitors.h"
#include "desktop/gtk/page_origin.h"
#include "desktop/gtk/web_context.h"
#include "platform/exit_gate.h"
#include "shell/bridge.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <thread>

namespace palvane::desktop::gtk {

namespace {

// One page call waiting for its answer. The answer may come from any thread; it is handed to the
// web view on the main thread, and only once.
class PendingReply {
public:
  PendingReply(JSCValue* message, WebKitScriptMessageReply* reply)
      : js_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
        reply_(webkit_script_message_reply_ref(reply)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
  }

  // Must run on the main thread.
  void answer(const shell::CommandResult& result) {
    if (answered_.exchange(true)) {
      return;
    }
    const std::string text = json::to_compact_text(shell::reply_envelope(result));
    JSCValue* value = jsc_value_new_string(js_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

private:
  JSCContext* js_;
  WebKitScriptMessageReply* reply_;
  std::atomic<bool> answered_ = false;
};

shell::Responder responder_for(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto* pending = new PendingReply(message, reply);
  // The dispatcher answers every call exactly once; the reply is let go with that answer.
  return [pending](shell::CommandResult result) {
    on_main_thread([pending, result = std::move(result)] {
      pending->answer(result);
      delete pending;
    });
  };
}

void set_version(WebKitApplicationInfo* info, const std::string& version) {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
  if (std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1) {
    webkit_application_info_set_version(info, major, minor, micro);
  }
}

} // namespace

GtkShell::GtkShell(ShellContext context, ShellOptions options, ShellHandlers handlers,
                   std::unique_ptr<platform::InstanceGuard> guard, std::string call_key)
    : context_(std::move(context)), options_(std::move(options)), handlers_(std::move(handlers)),
      guard_(std::move(guard)), call_key_(std::move(call_key)) {
  add_automation_commands(options_, *handlers_.bridge);
  web_ = create_web_context(context_, options_);
  if (options_.automation) {
    g_signal_connect(web_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_ = webkit_user_content_manager_new();
  const std::string handler(kBridgeHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, handler.c_str(),
                                                                         nullptr);
  g_signal_connect(content_, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_message), this);
  // The bridge, and with it the key, goes only into the panel's own top-level pages.
  const std::string own_pages = std::string(kPageOrigin) + "/*";
  const char* const allow_list[] = {own_pages.c_str(), nullptr};
  const std::string script = bridge_script(call_key_);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);

  guard_->serve([this](platform::Handover handover) {
    on_main_thread(
        [this, handover = std::move(handover)] { handlers_.on_second_instance(*this, handover); });
  });
}

void GtkShell::run() {
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<GtkShell*>(self)->start();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  // Tasks may still run on the workers; nothing of theirs needs to finish.
  std::fflush(nullptr);
  std::_Exit(exit_code_);
}

void GtkShell::start() {
  // Without the icon the windows simply have none.
  set_default_window_icon(context_);
  PanelWindow::Hooks hooks{
      [this](std::string_view uri) { return may_navigate(uri); },
      [this](shell::WindowEvent& event) { handlers_.on_window_event(*window_, event); },
  };
  window_ = std::make_unique<PanelWindow>(context_.window, page_address(context_.window.page), web_,
                                          content_, options_.automation, std::move(hooks));
  if (auto ready = handlers_.setup(*this); !ready) {
    std::fputs(
        fmt::format("failed to set up {}: {}\n", context_.product_name, ready.error()).c_str(),
        stderr);
    std::fflush(nullptr);
    std::_Exit(101);
  }
}

void GtkShell::emit(std::string_view event, const json::Value& payload) {
  on_main_thread([this, event = std::string(event), payload = json::to_compact_text(payload)] {
    deliver_event(event, payload);
  });
}

shell::ShellWindow* GtkShell::find_window(std::string_view label) {
  if (window_ && window_->label() == label) {
    return window_.get();
  }
  return nullptr;
}

void GtkShell::exit(int code) {
  exit_code_ = code;
  // The loop goes on serving work that must not be cut (its progress, its answer) until it ends;
  // nothing new of that kind starts meanwhile.
  std::thread([] {
    platform::decide_exit_and_wait();
    on_main_thread([] { gtk_main_quit(); });
  }).detach();
}

void GtkShell::request_exit() {
  on_main_thread([this] {
    if (gtk_main_level() > 0) {
      exit(0);
      return;
    }
    // No event loop to end: the request cannot be taken, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(0);
  });
}

std::expected<std::optional<shell::Monitor>, std::string>
GtkShell::monitor_at(shell::ScreenPoint point) {
  return monitor_containing(point);
}

std::expected<std::optional<shell::Monitor>, std::string> GtkShell::primary_monitor() {
  return gtk::primary_monitor();
}

std::expected<void, std::string> GtkShell::add_tray_icon(shell::TrayIconSettings settings) {
  if (tray_) {
    return std::unexpected(std::string("the tray icon exists already"));
  }
  auto tray = TrayIcon::create(*this, std::move(settings));
  if (!tray) {
    return std::unexpected(std::move(tray.error()));
  }
  tray_ = std::move(*tray);
  return {};
}

bool GtkShell::may_navigate(std::string_view uri) const {
  if (shell::same_origin(uri, kPageOrigin)) {
    return true;
  }
  return automation_allows_navigation(options_, uri);
}

bool GtkShell::shows_own_page() const {
  const char* uri = window_ ? webkit_web_view_get_uri(window_->web_view()) : nullptr;
  return uri != nullptr && shell::same_origin(uri, kPageOrigin);
}

void GtkShell::deliver_event(const std::string& event, const std::string& payload_json) {
  // Events are for the panel's own page only, and only when it listens.
  if (!shows_own_page() || !handlers_.bridge->has_listener(event) ||
      !g_utf8_validate(event.c_str(), -1, nullptr)) {
    return;
  }
  // The data travels as arguments of a fixed function body, never as script text.
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "eventName", g_variant_new_string(event.c_str()));
  g_variant_dict_insert_value(&arguments, "payloadJson",
                              g_variant_new_string(payload_json.c_str()));
  static constexpr char body[] = "window.__PALVANE__.dispatchEvent(eventName, payloadJson);";
  webkit_web_view_call_async_javascript_function(
      window_->web_view(), body, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer) {
        // A page that throws in its handler has only itself to answer to.
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        if (value != nullptr) {
          g_object_unref(value);
        }
        g_clear_error(&error);
      },
      nullptr);
}

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<GtkShell*>(self)->answer_call(message, reply);
  return TRUE;
}

void GtkShell::answer_call(JSCValue* message, WebKitScriptMessageReply* reply) {
  const char* sender = window_ ? webkit_web_view_get_uri(window_->web_view()) : nullptr;
  char* text = jsc_value_to_json(message, 0);
  const std::string message_json = text != nullptr ? text : "";
  g_free(text);
  auto call = shell::accept_bridge_message(message_json, sender != nullptr ? sender : "",
                                           kPageOrigin, call_key_);
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, call.error().c_str());
    return;
  }
  shell::Responder respond = responder_for(message, reply);
  handlers_.bridge->call({*this, window_.get()}, std::move(call->command), std::move(call->args),
                         std::move(respond));
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
  auto& shell = *static_cast<GtkShell*>(self);
  // WebKitWebDriver matches a session's browserName against this name.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell.context_.identifier.c_str());
  set_version(info, shell.context_.version);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session drives the panel's own web view; it gets no other.
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     auto& owner = *static_cast<GtkShell*>(data);
                     return owner.window_ ? owner.window_->web_view() : nullptr;
                   }),
                   self);
}

} // namespace palvane::desktop::gtk
