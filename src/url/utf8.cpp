/*
 * Copies bytes to a new string and replaces each ill-formed UTF-8 run with the three bytes of
 * U+FFFD. sequence_length checks one sequence: the lead byte fixes how many continuation bytes
 * must follow and what range the first of them may take. When a check fails, consumed gives the
 * maximal subpart that one replacement covers.
 */
#include "url/utf8.h"

namespace palvane::url {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `pos`, or 0 when the bytes there start an
// ill-formed one; `consumed` then holds how many bytes the replacement stands for.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& consumed) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  consumed = 1;
  if (lead < 0x80) {
    return 1;
  }
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    // These narrower second-byte ranges keep out overlong forms (E0, F0), surrogates (ED) and code
    // points past U+10FFFF (F4).
    lower = lead == 0xE0 ? 0xA0 : 0x80;
    upper = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    lower = lead == 0xF0 ? 0x90 : 0x80;
    upper = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    // A truncated sequence fails here, so "\xE2\x82" at the end of the input becomes one U+FFFD
    // covering both bytes.
    if (pos + i >= s.size()) {
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (b < lower || b > upper) {
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
    // consumed grows only after a continuation byte passes, so "\xE0\x80" stops at the first byte:
    // E0 needs A0..BF, and that yields two replacements.
    consumed = i + 1;
  }
  return needed + 1;
}

} // namespace

std::string to_well_formed_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = sequence_length(bytes, pos, consumed);
    if (length == 0) {
      out += replacement;
      pos += consumed;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

} // namespace palvane::url
