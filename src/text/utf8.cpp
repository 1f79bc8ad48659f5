/*
 * Decodes one UTF-8 sequence at a time by the well-formedness table. Validation and lossy repair
 * are both built on that single step. On error, the step's length covers the maximal ill-formed
 * subpart, so lossy repair writes one U+FFFD per subpart.
 */
#include "text/utf8.h"

#include "text/utf8_decoder.h"

namespace palvane::text {

// Requires offset < bytes.size(), since the lead byte is read without a check.
DecodedCodePoint decode_utf8_at(std::string_view bytes, std::size_t offset) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(bytes[offset + i]);
  };
  const std::size_t available = bytes.size() - offset;
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t needed = 0;
  char32_t code_point = 0;
  // Bounds of the second byte narrow out overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0F;
    // E0 needs A0..BF to exclude overlong forms, and ED is capped at 9F to exclude surrogates.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07;
    // F0 needs 90..BF to exclude overlong forms, and F4 is capped at 8F so the value stays at or
    // below U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    // Lone continuation bytes, C0, C1 and F5..FF consume one byte each.
    return {0xFFFD, 1, false};
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    // A truncated sequence consumes the lead byte plus the good continuation bytes. Example: a
    // final E2 82 gives length 2.
    if (i >= available) {
      return {0xFFFD, i, false};
    }
    const unsigned char next = byte(i);
    if (next < low || next > high) {
      // The offending byte is not consumed, so it starts the next step. Example: E2 41 gives
      // length 1, and then 'A'.
      return {0xFFFD, i, false};
    }
    // Only the second byte has narrowed bounds.
    low = 0x80;
    high = 0xBF;
    // Example: E2 82 AC builds 2, then 0x82, then 0x20AC.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, needed + 1, true};
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t offset = 0; offset < bytes.size();) {
    const DecodedCodePoint step = decode_utf8_at(bytes, offset);
    if (!step.valid) {
      return false;
    }
    offset += step.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  // Well-formed input is copied unchanged.
  if (is_valid_utf8(bytes)) {
    return std::string(bytes);
  }
  std::string out;
  // This is only an estimate. Each replacement writes three bytes, so the string may grow past it.
  out.reserve(bytes.size() + 8);
  for (std::size_t offset = 0; offset < bytes.size();) {
    const DecodedCodePoint step = decode_utf8_at(bytes, offset);
    if (step.valid) {
      out.append(bytes.substr(offset, step.length));
    } else {
      append_utf8(out, 0xFFFD);
    }
    offset += step.length;
  }
  return out;
}

} // namespace palvane::text
