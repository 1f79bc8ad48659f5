#pragma once

#include <cstddef>
#include <string_view>

namespace palvane::text {

// One step of UTF-8 decoding: the code point at the front, or none when the bytes there are
// ill-formed; `length` is what the step consumed (a maximal ill-formed subpart on error).
struct DecodedCodePoint {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

DecodedCodePoint decode_utf8_at(std::string_view bytes, std::size_t offset);

void append_utf8(std::string& out, char32_t code_point);

} // namespace palvane::text
