#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::url {

// True when the last dot-separated label (ignoring one trailing dot) is a number,
// which makes the host parse as IPv4 (and fail when that number is not valid).
bool ends_in_a_number(std::string_view domain);

// Parses "a.b.c.d" where each part is decimal, octal (leading 0) or hex (0x) and
// the last part fills the remaining bytes; nullopt on any overflow or bad part.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

// Dotted decimal.
std::string serialize_ipv4(std::uint32_t address);

} // namespace palvane::url
