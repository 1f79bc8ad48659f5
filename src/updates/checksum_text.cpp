/*
 * Hex text for checksums. to_hex writes lower-case digits. checksum_matches compares a published
 * checksum with a computed digest's text, lower-casing only the published side, since the computed
 * side is already lower case.
 */
#include "updates/checksum_text.h"

namespace palvane::updates {

namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string to_hex(std::span<const unsigned char> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // High nibble first: byte 0xA7 gives "a7".
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

// Empty text passes, because there is no character to reject.
bool is_hex_text(std::string_view text) {
  for (const char c : text) {
    if (!is_hex_digit(c)) {
      return false;
    }
  }
  return true;
}

bool checksum_matches(const Sha256Hex& computed, std::string_view published) {
  // Only ASCII letters can lower-case into hexadecimal digits, so ASCII lower-casing suffices.
  const std::string& ours = computed.text();
  // Also keeps published[i] in range inside the loop below.
  if (published.size() != ours.size()) {
    return false;
  }
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // A non-hex character such as 'g' can never equal one of our digits, so it fails here.
    if (ascii_lower(published[i]) != ours[i]) {
      return false;
    }
  }
  return true;
}

} // namespace palvane::updates
