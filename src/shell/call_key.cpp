/*
 * Makes a per-run call key from 32 random bytes written as hex, and compares a presented key with
 * it in a loop that always visits every position.
 */
#include "shell/call_key.h"

#include <array>
#include <openssl/rand.h>

namespace palvane::shell {

std::expected<std::string, std::string> new_call_key() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::unexpected(std::string("the system gave no random bytes for the call key"));
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (const unsigned char byte : bytes) {
    // The high nibble comes first, so a byte 0xA5 adds "a5" to the key.
    key.push_back(digits[byte >> 4]);
    key.push_back(digits[byte & 0x0F]);
  }
  return key;
}

bool same_call_key(std::string_view presented, std::string_view expected) {
  if (presented.size() != expected.size()) {
    return false;
  }
  // Differences are OR-ed together instead of returning at the first mismatch, so the loop's
  // length depends only on the key's size.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
  }
  return difference == 0;
}

} // namespace palvane::shell
