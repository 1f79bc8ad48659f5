/*
 * Parses a host the way the URL Standard does. Bracketed text must be IPv6. Non-special schemes
 * get an opaque, percent-encoded host. Special schemes go through percent-decoding, lossy UTF-8
 * repair, IDNA ToASCII and a forbidden-character check, and become IPv4 when the name ends in a
 * number.
 */
#include "url/host.h"

#include "text/utf8.h"
#include "url/idna.h"
#include "url/ipv4.h"
#include "url/ipv6.h"
#include "url/percent_encode.h"

#include <algorithm>

namespace palvane::url {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
  case 0x00:
  case '\t':
  case '\n':
  case '\r':
  case ' ':
  case '#':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '@':
  case '[':
  case '\\':
  case ']':
  case '^':
  case '|':
    return true;
  default:
    return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // Domains also forbid C0 controls, '%' and DEL, which opaque hosts allow.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

template <typename Predicate> bool contains_any(std::string_view text, Predicate predicate) {
  return std::any_of(text.begin(), text.end(),
                     [&](char c) { return predicate(static_cast<unsigned char>(c)); });
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  if (contains_any(input, is_forbidden_host_code_point)) {
    return std::nullopt;
  }
  // The case is kept; only C0 controls and bytes outside ASCII are encoded.
  return percent_encode(input, EncodeSet::c0_control);
}

} // namespace

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) {
      return std::nullopt;
    }
    // The brackets are removed before IPv6 parsing and added back to the serialisation.
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
      return std::nullopt;
    }
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (!special) {
    return parse_opaque_host(input);
  }
  // Percent-decoding can produce ill-formed bytes, which become U+FFFD here. Example:
  // "%C3%A9xample" gives "éxample".
  const std::string domain = text::lossy_utf8(percent_decode(input));
  auto ascii_domain = domain_to_ascii(domain);
  // Checked after ToASCII, so code points produced by mapping are caught too.
  if (!ascii_domain || contains_any(*ascii_domain, is_forbidden_domain_code_point)) {
    return std::nullopt;
  }
  // A name such as "example.123" must then parse as IPv4, and fails otherwise.
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) {
      return std::nullopt;
    }
    return serialize_ipv4(*address);
  }
  return ascii_domain;
}

} // namespace palvane::url
