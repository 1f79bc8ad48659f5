/*
 * Builds the shell's starting context from the configuration, and checks before the shell starts
 * that the window's page can be loaded.
 */
#include "desktop/app_context.h"

#include "config/app_icon.h"
#include "config/content_security_policy.h"
#include "config/identity.h"
#include "config/page_files.h"

#include <stdexcept>

namespace palvane::desktop {

namespace {

// Adapts the configured loader to the shell's page-file type: the loaded bytes are moved, and
// is_document comes from config::is_html.
std::optional<ShellPageFile> page_file(std::string_view path) {
  auto file = config::load_page_file(path);
  if (!file) {
    return std::nullopt;
  }
  const bool document = config::is_html(*file);
  return ShellPageFile{std::string(file->content_type), std::move(file->bytes), document};
}

} // namespace

ShellContext build_app_context(std::string_view version) {
  ShellContext context;
  context.product_name = config::product_name;
  context.version = version;
  context.identifier = config::identifier;
  context.window = config::main_window_settings();
  context.content_security_policy = config::content_security_policy();
  context.page_file = page_file;
  context.icon_png = config::application_icon_png;
  // Page files are looked up by request path, so the page is checked with a leading "/":
  // index.html is checked as /index.html.
  const std::string page(context.window.page);
  if (!config::load_page_file("/" + page)) {
    throw std::runtime_error("the page document " + page + " is not among the page files");
  }
  return context;
}

} // namespace palvane::desktop
