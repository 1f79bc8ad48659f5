#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses the text between the brackets: hex pieces, one "::", and an optional
// dotted IPv4 tail.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// Lower-case hex without leading zeros; the first longest run of two or more zero
// pieces becomes "::". No brackets.
std::string serialize_ipv6(const Ipv6Address& address);

} // namespace palvane::url
