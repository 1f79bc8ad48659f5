/*
 * Pins down three separate rules: which texts is_valid_version_text accepts, how parse_version
 * reads a three-number core with an optional prerelease and build part, and how is_newer orders
 * two parsed versions.
 */
#include "updates/version.h"

#include <gtest/gtest.h>
#include <string>

namespace palvane::updates {
namespace {

TEST(VersionText, AcceptsAndRejectsByTheCharacterRules) {
  // 31 ones, a dot and 32 twos make 64 characters, the longest text accepted; 65 ones are
  // rejected.
  const std::string digits_and_dots =
      std::string(31, '1') + std::string(".") + std::string(32, '2');
  ASSERT_EQ(digits_and_dots.size(), 64u);
  const struct {
    std::string text;
    // Validity is a character rule, not a parse. A lone "v" or "-" and a trailing dot pass, while
    // a leading or doubled dot, whitespace, non-ASCII, underscore, slash or an embedded NUL fail.
    bool valid;
  } cases[] = {
      {"", false},
      {std::string(65, '1'), false},
      {std::string(64, '1'), true},
      {digits_and_dots, true},
      {"1.2.3", true},
      {"v1.2.3", true},
      {"V1.2.3", true},
      {"1.2.3-beta.1+build.7", true},
      {"v", true},
      {"-", true},
      {"1.2.3.", true},
      {".1.2.3", false},
      {"1..2", false},
      {"1.2.3 ", false},
      {" 1.2.3", false},
      {"1.2.3-caf\xC3\xA9", false},
      {"1.2_3", false},
      {"1.2.3/4", false},
      {std::string("1.2\0"
                   "3",
                   5),
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_version_text(c.text), c.valid) << '"' << c.text << '"';
  }
}

// Surrounding whitespace, including U+00A0 and U+3000, is trimmed, and any number of lower-case v
// prefixes is skipped, but V is not. After the core, a '-' marks a prerelease and a '+' starts
// build text; "1.2.3+build-5" is no prerelease because '+' comes first. Leading zeros are allowed,
// and each number may reach 18446744073709551615, the largest 64-bit unsigned value; one more
// fails.
TEST(ParseVersion, ReadsTheThreeNumberCore) {
  const struct {
    std::string text;
    std::optional<ReleaseVersion> expected;
  } cases[] = {
      {"1.2.3", ReleaseVersion{1, 2, 3, false}},
      {" v1.2.3 ", ReleaseVersion{1, 2, 3, false}},
      {"\t\u00A0v1.2.3\u3000\n", ReleaseVersion{1, 2, 3, false}},
      {"vvv1.2.3", ReleaseVersion{1, 2, 3, false}},
      {"1.2.3-beta", ReleaseVersion{1, 2, 3, true}},
      {"1.2.3+build.1", ReleaseVersion{1, 2, 3, false}},
      {"1.2.3-rc.1+build", ReleaseVersion{1, 2, 3, true}},
      {"1.2.3+build-5", ReleaseVersion{1, 2, 3, false}},
      {"1.2.3-", ReleaseVersion{1, 2, 3, true}},
      {"1.2.3+", ReleaseVersion{1, 2, 3, false}},
      {"1.2.3-any thing at all \xFF", ReleaseVersion{1, 2, 3, true}},
      {"007.010.000", ReleaseVersion{7, 10, 0, false}},
      {"18446744073709551615.0.0", ReleaseVersion{18446744073709551615u, 0, 0, false}},
      {"0.18446744073709551615.18446744073709551615",
       ReleaseVersion{0, 18446744073709551615u, 18446744073709551615u, false}},
      {"18446744073709551616.0.0", std::nullopt},
      {"0.0.99999999999999999999", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2.+3", std::nullopt},
      {"1.2. 3", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"v", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"+1.2.3", std::nullopt},
      {"1.2.3\xEF\xBC\x91", std::nullopt}, // a full-width digit is no digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_version(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Numbers decide first, and then a release beats a prerelease of the same core. Two prereleases of
// one core, differing build texts, and leading zeros or a v prefix all compare as equal, so
// neither side is newer.
TEST(NewerOrder, ComparesNumbersThenPrereleaseOnly) {
  const struct {
    const char* a;
    const char* b;
    bool a_newer;
    bool b_newer;
  } cases[] = {
      {"1.10.0", "1.9.9", true, false},
      {"2.0.0", "1.99.99", true, false},
      {"1.2.4-alpha", "1.2.3", true, false},
      {"1.2.3", "1.2.3-rc.1", true, false},
      {"1.2.3-rc.2", "1.2.3-rc.1", false, false},
      {"1.2.3+b2", "1.2.3+b1", false, false},
      {"v01.2.3", "1.2.3", false, false},
      {"1.2.3", "1.2.3", false, false},
      {"18446744073709551615.0.0", "18446744073709551614.99.99", true, false},
      {"0.0.18446744073709551615", "0.0.0", true, false},
  };
  for (const auto& c : cases) {
    const auto a = parse_version(c.a);
    const auto b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(is_newer(*a, *b), c.a_newer) << c.a << " newer than " << c.b;
    EXPECT_EQ(is_newer(*b, *a), c.b_newer) << c.b << " newer than " << c.a;
  }
}

} // namespace
} // namespace palvane::updates
