/*
 * Checks the hex helpers, SHA-256 digests computed in one call and in pieces, and how a computed
 * digest is compared with published checksum text.
 */
#include "updates/checksum_text.h"
#include "updates/sha256.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace palvane::updates {
namespace {

TEST(ToHex, WritesTwoLowerCaseDigitsPerByte) {
  // Each byte becomes two lower-case digits with its leading zero kept, so 0x0f gives "0f", and an
  // empty input gives an empty string.
  const std::vector<unsigned char> bytes{0x00, 0x0f, 0xab};
  EXPECT_EQ(to_hex(bytes), "000fab");
  EXPECT_EQ(to_hex({}), "");
}

TEST(IsHexText, AcceptsOnlyAsciiHexadecimalDigits) {
  const struct {
    std::string text;
    // The empty string counts as hex text; a 0x prefix, a space or a non-ASCII digit makes the
    // text non-hex.
    bool hex;
  } cases[] = {
      {"", true},       {"0123456789abcdefABCDEF", true}, {"abcg", false},
      {"ab cd", false}, {"\xEF\xBC\x91", false}, // full-width digit one
      {"0x12", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_hex_text(c.text), c.hex) << c.text;
  }
}

TEST(Sha256, MatchesKnownDigests) {
  EXPECT_EQ(sha256_hex("").text(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc").text(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A million bytes cover many 64-byte blocks, so the digest also depends on block chaining and on
  // the length encoding.
  const std::string million(1000000, 'a');
  EXPECT_EQ(sha256_hex(million).text(),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
  std::string data;
  for (int i = 0; i < 100000; ++i) {
    // The cast wraps i * 31 into a char, so the data holds a repeating pattern over all byte
    // values.
    data += static_cast<char>(i * 31);
  }
  Sha256 hasher;
  // 777 is no multiple of 64, so pieces end mid-block; 128 pieces of 777 reach 99456, and substr
  // clamps the last piece to 544 bytes.
  for (std::size_t at = 0; at < data.size(); at += 777) {
    hasher.update(std::string_view(data).substr(at, 777));
  }
  const Sha256Hex pieces = hasher.finish();
  EXPECT_EQ(pieces, sha256_hex(data));
  EXPECT_EQ(pieces.text().size(), Sha256Hex::kLength);
  // A finished digest is always kLength lower-case hex digits.
  EXPECT_EQ(pieces.text().find_first_not_of("0123456789abcdef"), std::string::npos);
}

// Case is ignored, but spaces are not trimmed and the length must be exact; 63 digits or an empty
// text never match.
TEST(ChecksumMatch, IgnoresTheCaseOfThePublishedTextOnly) {
  const Sha256Hex digest = sha256_hex("abc");
  const std::string lower = digest.text();
  std::string upper = lower;
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_TRUE(checksum_matches(digest, lower));
  EXPECT_TRUE(checksum_matches(digest, upper));
  EXPECT_FALSE(checksum_matches(digest, lower + " "));
  EXPECT_FALSE(checksum_matches(digest, " " + lower));
  EXPECT_FALSE(checksum_matches(digest, lower.substr(0, 63)));
  EXPECT_FALSE(checksum_matches(digest, sha256_hex("abd").text()));
  EXPECT_FALSE(checksum_matches(digest, ""));
}

} // namespace
} // namespace palvane::updates
