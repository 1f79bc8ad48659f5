#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace palvane::net {

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;

// Dotted decimal with four parts and no leading zeros, as inet_pton reads it.
std::optional<Ipv4> parse_ipv4(std::string_view text);
// RFC 4291 text without brackets, "::" and a dotted IPv4 tail included; no zone.
std::optional<Ipv6> parse_ipv6(std::string_view text);

// Whether the first prefix_bits bits of two addresses agree.
template <std::size_t N>
bool same_prefix(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b,
                 unsigned prefix_bits) {
  for (std::size_t i = 0; i < N && prefix_bits > 0; ++i) {
    unsigned bits = prefix_bits >= 8 ? 8 : prefix_bits;
    auto mask = static_cast<std::uint8_t>(0xff << (8 - bits));
    if ((a[i] & mask) != (b[i] & mask)) {
      return false;
    }
    prefix_bits -= bits;
  }
  return true;
}

// ::1, also as ::ffff:127.x.x.x.
bool is_loopback_address(const Ipv6& address);

// A URL host (IPv6 in brackets) that names this machine: 127.0.0.0/8, ::1 (also as
// ::ffff:127.x.x.x), "localhost" and names under ".localhost", in any case, with or without a
// final dot.
bool is_loopback_host(std::string_view host);

} // namespace palvane::net
