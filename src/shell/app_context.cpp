/*
 * Assembles the shell's startup context from the configuration: identity, the main window settings
 * copied field by field into the platform's form, the content security policy, the icon and a
 * page-file lookup. The lookup is stored as a function, so page files are loaded only when the
 * shell asks for them. Only the window's own page is checked while the context is built.
 */
#include "shell/app_context.h"

#include "config/app_icon.h"
#include "config/content_security_policy.h"
#include "config/identity.h"
#include "config/page_files.h"
#include "config/window_settings.h"

#include <stdexcept>

namespace palvane::shell {

namespace {

platform::ShellWindowSettings window_settings(const config::WindowSettings& window) {
  platform::ShellWindowSettings settings;
  settings.label = window.label;
  settings.page = window.page;
  settings.title = window.title;
  settings.width = window.width;
  settings.height = window.height;
  settings.visible = window.visible;
  settings.decorations = window.decorations;
  settings.resizable = window.resizable;
  settings.always_on_top = window.always_on_top;
  settings.skip_taskbar = window.skip_taskbar;
  settings.closable = window.closable;
  settings.private_browsing = window.private_browsing;
  return settings;
}

std::optional<platform::ShellPageFile> page_file(std::string_view path) {
  auto file = config::load_page_file(path);
  if (!file) {
    // An unknown path gives no file rather than an error.
    return std::nullopt;
  }
  const bool document = config::is_html(*file);
  return platform::ShellPageFile{std::string(file->content_type), std::move(file->bytes), document};
}

} // namespace

platform::ShellContext build_app_context() {
  platform::ShellContext context;
  context.product_name = config::product_name;
  context.version = config::version;
  context.identifier = config::identifier;
  context.window = window_settings(config::main_window_settings());
  context.content_security_policy = config::content_security_policy();
  context.page_file = page_file;
  context.icon_png = config::application_icon_png;
  // Page paths are looked up with a leading slash, so a window page such as index.html is tried as
  // "/index.html". A missing page stops startup here rather than when the window loads.
  if (!config::load_page_file("/" + context.window.page)) {
    throw std::runtime_error("the page document " + context.window.page +
                             " is not among the page files");
  }
  return context;
}

} // namespace palvane::shell
