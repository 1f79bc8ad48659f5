#include "desktop/gtk/web_context.h"

#include "desktop/gtk/page_origin.h"
#include "platform/private_folder.h"
#include "shell/bridge.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace palvane::desktop::gtk {

namespace {

// Only GET of the panel's own host is served; everything else is not found.
void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const ShellContext*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<ShellPageFile> file;
  if ((method == nullptr || std::string_view(method) == "GET") && uri != nullptr &&
      shell::same_origin(uri, kPageOrigin)) {
    file = context.page_file(webkit_uri_scheme_request_get_path(request));
  }
  if (!file) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", uri != nullptr ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(file->bytes.size());
  GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The engine takes this as the bare MIME type, which stylesheets must match exactly; the
  // parameters such as the charset go in the header.
  const std::string mime_type = file->content_type.substr(0, file->content_type.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file->content_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (file->is_document) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                context.content_security_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// The engine makes its folders open to everyone who can enter the home folder, and local storage
// holds every saved connection; the application's folder above them is kept this user's alone.
std::string private_web_folder(const char* base, const std::string& identifier) {
  const std::filesystem::path own = std::filesystem::path(base) / identifier;
  if (auto kept = platform::make_private_folder(own); !kept) {
    std::fputs((kept.error() + "\n").c_str(), stderr);
  }
  return (own / "web").string();
}

WebKitWebsiteDataManager* website_data_manager(const ShellContext& context) {
  if (context.window.private_browsing) {
    return webkit_website_data_manager_new_ephemeral();
  }
  // $XDG_DATA_HOME/<identifier>/web keeps local storage from one run to the next.
  const std::string data = private_web_folder(g_get_user_data_dir(), context.identifier);
  const std::string cache = private_web_folder(g_get_user_cache_dir(), context.identifier);
  return webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                         "base-cache-directory", cache.c_str(), nullptr);
}

} // namespace

WebKitWebContext* create_web_context(const ShellContext& context, const ShellOptions& options) {
  WebKitWebsiteDataManager* manager = website_data_manager(context);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  const std::string scheme(kPageScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // The context, like the shell context it serves from, lives as long as the process.
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), serve_page_file,
                                         const_cast<ShellContext*>(&context), nullptr);
  webkit_web_context_set_automation_allowed(web, options.automation);
  return web;
}

} // namespace palvane::desktop::gtk
