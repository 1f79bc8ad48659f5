/*
 * Builds the page's content security policy from five directives in a fixed order, joined by "; ".
 * The style and font directives get the web-font hosts only when those hosts are not empty.
 */
#include "config/content_security_policy.h"

#include "config/build_settings.h"

#include <array>

namespace palvane::config {

namespace {

// An empty host leaves the directive unchanged, so no trailing space is added.
std::string with_host(std::string_view directive, std::string_view host) {
  std::string text(directive);
  if (!host.empty()) {
    text += ' ';
    text += host;
  }
  return text;
}

} // namespace

std::string content_security_policy() {
  return content_security_policy(web_font_stylesheet_host, web_font_files_host);
}

std::string content_security_policy(std::string_view stylesheet_host, std::string_view files_host) {
  const std::array<std::string, 5> directives{
      std::string("default-src 'self'"),
      std::string("img-src 'self' asset: http://asset.localhost"),
      with_host("style-src 'self' 'unsafe-inline'", stylesheet_host),
      with_host("font-src 'self'", files_host),
      std::string("connect-src 'self' ipc: http://ipc.localhost"),
  };
  std::string policy;
  // The separator goes only between directives, so the five directives always give four "; "
  // separators.
  for (const std::string& directive : directives) {
    if (!policy.empty()) {
      policy += "; ";
    }
    policy += directive;
  }
  return policy;
}

} // namespace palvane::config
