#pragma once

#include <string>
#include <string_view>

namespace palvane::url {

// The URL Standard's percent-encode sets, each a superset of the one before it
// (fragment and query branch off C0 control separately).
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
};

// True when the byte must be written as %XX under the set. Bytes of 0x7F and
// above are in every set, so UTF-8 text is encoded byte by byte.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends "%XX" for the byte (upper-case hex).
void append_percent_encoded_byte(std::string& out, unsigned char byte);

// Appends `input` to `out`, percent-encoding every byte in the set (upper-case hex).
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);

std::string percent_encode(std::string_view input, EncodeSet set);

// Replaces each "%XX" (two hex digits) with its byte; other "%" are kept.
std::string percent_decode(std::string_view input);

} // namespace palvane::url
