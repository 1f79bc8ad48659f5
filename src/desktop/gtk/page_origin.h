#pragma once

#include <string>
#include <string_view>

namespace palvane::desktop::gtk {

// The panel's page is served on this scheme from this one host. The origin never changes: the
// page's local storage, and with it the saved connections, hang on it.
inline constexpr std::string_view kPageScheme = "palvane";
inline constexpr std::string_view kPageOrigin = "palvane://localhost";

// The address of a page file, given its path without the leading "/".
inline std::string page_address(std::string_view page) {
  return std::string(kPageOrigin) + "/" + std::string(page);
}

} // namespace palvane::desktop::gtk
