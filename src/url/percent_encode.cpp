/*
 * Percent-encodes bytes under the URL Standard's encode sets and decodes %XX escapes.
 * in_encode_set selects one set per call, each built by adding characters to a smaller set.
 * append_percent_encoded applies the set byte by byte, and the other functions wrap it.
 */
#include "url/percent_encode.h"

#include <optional>

namespace palvane::url {
namespace {

bool in_c0_control_set(unsigned char b) {
  // Matches bytes below 0x20 and above 0x7E, including DEL and every non-ASCII byte.
  return b < 0x20 || b > 0x7E;
}

bool in_query_set(unsigned char b) {
  return in_c0_control_set(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
}

bool in_path_set(unsigned char b) {
  return in_query_set(b) || b == '?' || b == '`' || b == '{' || b == '}';
}

bool in_userinfo_set(unsigned char b) {
  // The range '[' to '^' covers '[', '\', ']' and '^'.
  return in_path_set(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
         (b >= '[' && b <= '^') || b == '|';
}

std::optional<unsigned char> hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned char>(c - '0');
  }
  if (c >= 'a' && c <= 'f') {
    return static_cast<unsigned char>(c - 'a' + 10);
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<unsigned char>(c - 'A' + 10);
  }
  return std::nullopt;
}

} // namespace

bool in_encode_set(unsigned char b, EncodeSet set) {
  switch (set) {
  case EncodeSet::c0_control:
    return in_c0_control_set(b);
  case EncodeSet::fragment:
    return in_c0_control_set(b) || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
  case EncodeSet::query:
    return in_query_set(b);
  case EncodeSet::special_query:
    return in_query_set(b) || b == '\'';
  case EncodeSet::path:
    return in_path_set(b);
  case EncodeSet::userinfo:
    return in_userinfo_set(b);
  case EncodeSet::component:
    // The range '$' to '&' covers '$', '%' and '&', so component encoding also escapes '%'.
    return in_userinfo_set(b) || (b >= '$' && b <= '&') || b == '+' || b == ',';
  }
  // A value outside the listed sets encodes every byte.
  return true;
}

void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += '%';
  // Writes the high nibble first, so 0xE9 gives "%E9".
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  for (char c : input) {
    if (in_encode_set(static_cast<unsigned char>(c), set)) {
      append_percent_encoded_byte(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
}

std::string percent_encode(std::string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Needs two more bytes after the '%'. A '%' near the end, or one followed by a non-hex digit
    // as in "%4g", is copied unchanged.
    if (input[i] == '%' && i + 2 < input.size()) {
      const auto high = hex_value(input[i + 1]);
      const auto low = hex_value(input[i + 2]);
      if (high && low) {
        // A decoded byte can have any value, NUL included.
        out += static_cast<char>((*high << 4) | *low);
        i += 2;
        continue;
      }
    }
    out += input[i];
  }
  return out;
}

} // namespace palvane::url
