/*
 * Tests the text helpers: lossy UTF-8 decoding with one U+FFFD per maximal ill-formed subpart, a
 * validity check, and trimming, splitting and lower-casing by Unicode properties rather than ASCII
 * alone.
 */
#include "text/unicode.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace palvane::text {
namespace {

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xE2\x82", "\uFFFD"},                           // truncated sequence: one replacement
      {"\xE0\x80", "\uFFFD\uFFFD"},                     // overlong lead: each byte alone
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(lossy_utf8(input), expected) << input;
    // Validity must hold in exactly the cases that lossy decoding leaves unchanged.
    EXPECT_EQ(is_valid_utf8(input), input == expected) << input;
  }
}

TEST(Unicode, TrimsWhiteSpacePropertyOnly) {
  // Trimming keeps an ill-formed byte as it is, since it removes only code points with the
  // White_Space property.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  http://x \t\r\n", "http://x"},
      {"\u00A0\u2003\u3000x y\u2028\u0085", "x y"},
      {"\u200Bx\u200B", "\u200Bx\u200B"}, // zero-width space has no White_Space property
      {" \xFF ", "\xFF"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(trim_white_space(input), expected) << input;
  }
}

TEST(Unicode, SplitsAtRunsOfWhiteSpace) {
  using Fields = std::vector<std::string_view>;
  const struct {
    std::string text;
    Fields fields;
  } cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"a", {"a"}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"a\u00a0b\u3000c", {"a", "b", "c"}}, // no-break and ideographic spaces
      {"a\u200bb", {"a\u200bb"}},           // zero width space is no White_Space
      {"a\xff b", {"a\xff", "b"}},          // ill-formed bytes stay in their field
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_at_white_space(c.text), c.fields) << c.text;
  }
}

TEST(Unicode, LowerCasesBeyondAscii) {
  EXPECT_EQ(to_lower("HeLLo"), "hello");
  // Full lower-casing can lengthen text: U+0130 becomes i followed by a combining dot above.
  EXPECT_EQ(to_lower("\u00C9COLE \u0130"), "\u00E9cole i\u0307");
  // Unlike trimming and splitting, lower-casing decodes lossily, so the stray byte becomes U+FFFD.
  EXPECT_EQ(to_lower("A\xFF"), "a\uFFFD");
}

} // namespace
} // namespace palvane::text
