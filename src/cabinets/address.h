#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Core on this PC, in the normal form.
inline constexpr std::string_view core_address = "http://127.0.0.1:7437";

// The one normal form of a cabinet address: a trimmed http(s) URL with a host and without
// credentials, query or fragment, serialised, with every trailing "/" removed.
std::expected<std::string, std::string> normalize_api_address(std::string_view address);

// Whether a host, as the URL parser serialises it, is this PC.
bool is_local_host(std::string_view host_text);

// The normal form of an address whose host is this PC.
std::expected<std::string, std::string> require_local_api_address(std::string_view address);

// Add-on install and disable: any failure of require_local_api_address becomes one sentence.
std::expected<std::string, std::string>
require_local_for_addons(std::expected<std::string, std::string> local_address);

} // namespace palvane::cabinets
