// The yardstick for bench/shell_startup: a bare GTK window with one WebKitGTK web view that loads
// the panel's embedded page from the same scheme and origin, and nothing else (no single-instance
// guard, context thread, bridge, policy or tray). --automation lets WebKitWebDriver drive it.
#include "config/page_files.h"

#include <cstring>
#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace {

// The single web view, kept at file scope so the automation callback can return it; main sets it
// before the page loads.
WebKitWebView* view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  auto file = palvane::config::load_page_file(webkit_uri_scheme_request_get_path(request));
  if (!file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(file->bytes.size());
  // g_bytes_new copies the file's bytes, and the stream holds its own reference, so releasing ours
  // here frees nothing early.
  GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  const std::string type(file->content_type);
  // WebKit gets only the media type: "text/html; charset=utf-8" becomes "text/html", and with no
  // ';' find gives npos and substr keeps the whole string.
  webkit_uri_scheme_response_set_content_type(response, type.substr(0, type.find(';')).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// When WebKitWebDriver starts a session, this names the application and answers create-web-view
// with the existing view. The driver therefore controls the page already loaded instead of a new
// one.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "palvane-bare-webview");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The unary + turns the captureless lambda into a plain function pointer that G_CALLBACK can
  // cast.
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return view; }), nullptr);
}

} // namespace

int main(int argc, char** argv) {
  // Only the first argument is checked, and this happens before gtk_init takes GTK's own options
  // out of argv.
  const bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
  gtk_init(&argc, &argv);
  WebKitWebContext* web = webkit_web_context_new();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // The scheme is marked secure and CORS-enabled before any page loads.
  webkit_security_manager_register_uri_scheme_as_secure(security, "palvane");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "palvane");
  webkit_web_context_register_uri_scheme(web, "palvane", serve, nullptr, nullptr);
  // Automation is allowed only with --automation, and the view's is-controlled-by-automation
  // matches that same flag.
  webkit_web_context_set_automation_allowed(web, automation);
  g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), nullptr);

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                      "is-controlled-by-automation", automation, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 620);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  // This load makes serve run with the path "/index.html".
  webkit_web_view_load_uri(view, "palvane://localhost/index.html");
  gtk_main();
}
