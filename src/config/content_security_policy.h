#pragma once

#include <string>
#include <string_view>

namespace palvane::config {

// The policy delivered with the page: its directives in a fixed order, joined by "; ".
// Scripts, images and connections stay on the page's own origin and the shell's schemes; styles
// and fonts may also come from the web-font service's hosts when those are configured.
std::string content_security_policy();

// The same policy with the given web-font origins (each empty or an https origin).
std::string content_security_policy(std::string_view stylesheet_host, std::string_view files_host);

} // namespace palvane::config
