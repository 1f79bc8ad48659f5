#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace palvane::updates {

// Bytes as two lower-case hexadecimal digits each, high digit first; nothing gives "".
std::string to_hex(std::span<const unsigned char> bytes);

// Whether every character is an ASCII hexadecimal digit (either case); "" is.
bool is_hex_text(std::string_view text);

using Sha256Digest = std::array<unsigned char, 32>;

// A SHA-256 digest as text: always 64 lower-case hexadecimal digits.
class Sha256Hex {
public:
  static constexpr std::size_t kLength = 64;

  explicit Sha256Hex(const Sha256Digest& digest) : text_(to_hex(digest)) {}

  const std::string& text() const { return text_; }

  friend bool operator==(const Sha256Hex&, const Sha256Hex&) = default;

private:
  std::string text_;
};

// Whether a published checksum names this digest: equal to the published text once that is
// lower-cased, character for character (no trimming).
bool checksum_matches(const Sha256Hex& computed, std::string_view published);

} // namespace palvane::updates
