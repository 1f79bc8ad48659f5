/*
 * Parses IPv4 and IPv6 text into byte arrays and decides whether a URL host names this machine.
 * Both parsers rest on parse_number, which takes a whole digit string of bounded length;
 * parse_ipv6 reuses parse_ipv4 for a dotted tail. is_loopback_host tries a bracketed IPv6 address,
 * then IPv4, then the localhost names.
 */
#include "net/host_address.h"

#include "net/headers.h"

#include <charconv>

namespace palvane::net {

namespace {

std::optional<unsigned> parse_number(std::string_view text, int base, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) {
    return std::nullopt;
  }
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // A partial parse such as "25x" leaves end short of the text's end and is refused, as is a value
  // too large for unsigned.
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

} // namespace

std::optional<Ipv4> parse_ipv4(std::string_view text) {
  Ipv4 address{};
  for (std::size_t i = 0; i < address.size(); ++i) {
    auto dot = text.find('.');
    bool last = i + 1 == address.size();
    // Only the fourth part may lack a following dot: "1.2.3" runs out of dots at the third part
    // and "1.2.3.4.5" still has one at the fourth, so both are refused.
    if (last != (dot == std::string_view::npos)) {
      return std::nullopt;
    }
    auto part = text.substr(0, dot);
    auto value = parse_number(part, 10, 3);
    // "0" passes, but "010" is refused for its leading zero and "256" for its size.
    if (!value || *value > 255 || (part.size() > 1 && part[0] == '0')) {
      return std::nullopt;
    }
    address[i] = static_cast<std::uint8_t>(*value);
    text = last ? std::string_view{} : text.substr(dot + 1);
  }
  return address;
}

std::optional<Ipv6> parse_ipv6(std::string_view text) {
  std::array<unsigned, 8> groups{};
  std::size_t count = 0;
  std::optional<std::size_t> gap; // where "::" stands
  if (text.starts_with("::")) {
    gap = 0;
    text.remove_prefix(2);
  } else if (text.starts_with(':') || text.empty()) {
    return std::nullopt;
  }
  while (!text.empty()) {
    auto colon = text.find(':');
    auto part = text.substr(0, colon);
    if (part.find('.') != std::string_view::npos) {
      auto tail = parse_ipv4(part);
      // The dotted tail must be the last part and fit the two groups left, so at most six groups
      // may come before it.
      if (!tail || colon != std::string_view::npos || count > 6) {
        return std::nullopt;
      }
      groups[count++] = (*tail)[0] << 8 | (*tail)[1];
      groups[count++] = (*tail)[2] << 8 | (*tail)[3];
      break;
    }
    auto value = parse_number(part, 16, 4);
    if (!value || count == 8) {
      return std::nullopt;
    }
    groups[count++] = *value;
    if (colon == std::string_view::npos) {
      break;
    }
    text.remove_prefix(colon + 1);
    // A colon right after a separator marks "::"; a second one is refused, and so is a trailing
    // single colon as in "1:".
    if (text.starts_with(':')) {
      if (gap) {
        return std::nullopt;
      }
      gap = count;
      text.remove_prefix(1);
    } else if (text.empty()) {
      return std::nullopt;
    }
  }
  // With "::" at least one group must be zeros, so eight written groups plus a gap are refused.
  if (gap ? count == 8 : count != 8) {
    return std::nullopt;
  }
  Ipv6 address{};
  std::size_t zeros = 8 - count;
  // For "1::2", count is 2, gap is 1 and zeros is 6: group 0 goes to slot 0, then the slot jumps
  // to 7 for group 1.
  for (std::size_t i = 0, slot = 0; i < count; ++i, ++slot) {
    if (gap && i == *gap) {
      slot += zeros;
    }
    address[2 * slot] = static_cast<std::uint8_t>(groups[i] >> 8);
    address[2 * slot + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
  }
  return address;
}

bool is_loopback_address(const Ipv6& address) {
  constexpr Ipv6 loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  constexpr Ipv6 mapped_loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 0};
  // 104 bits cover ::ffff: and the first IPv4 byte, so any ::ffff:127.x.x.x matches.
  return address == loopback || same_prefix(address, mapped_loopback, 104);
}

bool is_loopback_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto address = parse_ipv6(host.substr(1, host.size() - 2));
    return address && is_loopback_address(*address);
  }
  if (auto address = parse_ipv4(host)) {
    return (*address)[0] == 127;
  }
  // One final dot is dropped, so "localhost." matches; the size test needs a label before
  // ".localhost".
  if (host.ends_with('.')) {
    host.remove_suffix(1);
  }
  return same_name(host, "localhost") ||
         (host.size() > 10 && same_name(host.substr(host.size() - 10), ".localhost"));
}

} // namespace palvane::net
