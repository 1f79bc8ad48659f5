#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace palvane::url {

// http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);

// 80, 443, 80, 443, 21; none for file and for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

} // namespace palvane::url
