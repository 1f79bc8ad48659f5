// Building Tabulet-style addresses one path segment at a time.
#include "text/utf8.h"
#include "url/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace palvane::url {
namespace {

// EXPECT is used because a gtest ASSERT needs a function returning void.
Url tabulet_base() {
  auto url = Url::parse("http://h:1/tabulet/");
  EXPECT_TRUE(url.has_value());
  return *url;
}

struct PushCase {
  std::string name;
  std::string expected_href;
};

void PrintTo(const PushCase& c, std::ostream* out) {
  *out << nlohmann::json(text::lossy_utf8(c.name)).dump(-1, ' ', true);
}

class PushPathSegment : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushPathSegment, AppendsOneEncodedSegment) {
  Url url = tabulet_base();
  // Removing the empty segment left by the trailing slash lets the name take its place; without it
  // the path would come out as /tabulet//plain.
  url.pop_if_empty();
  url.push_path_segment(GetParam().name);
  EXPECT_EQ(url.href(), GetParam().expected_href);
  // What we build must read back as the same address.
  const auto reparsed = Url::parse(url.href());
  ASSERT_TRUE(reparsed.has_value());
  EXPECT_EQ(reparsed->href(), url.href());
}

// "." and "..", even with tabs or newlines stripped from them, push nothing and leave the trailing
// slash removed. "%2e" is encoded to %252e so it is never read as a dot. Sub-delimiters stay as
// they are, and an empty name restores the trailing slash.
INSTANTIATE_TEST_SUITE_P(
    Names, PushPathSegment,
    ::testing::Values(
        PushCase{"plain", "http://h:1/tabulet/plain"},
        PushCase{"a b/%", "http://h:1/tabulet/a%20b%2F%25"},
        PushCase{" ", "http://h:1/tabulet/%20"}, PushCase{"/", "http://h:1/tabulet/%2F"},
        PushCase{"%", "http://h:1/tabulet/%25"}, PushCase{"%2e", "http://h:1/tabulet/%252e"},
        PushCase{"%2e%2e", "http://h:1/tabulet/%252e%252e"}, PushCase{"..", "http://h:1/tabulet"},
        PushCase{".", "http://h:1/tabulet"}, PushCase{".\t.", "http://h:1/tabulet"},
        PushCase{"\n.\r", "http://h:1/tabulet"}, PushCase{"...", "http://h:1/tabulet/..."},
        PushCase{"a\tb\nc\rd", "http://h:1/tabulet/abcd"},
        PushCase{"caf\xC3\xA9", "http://h:1/tabulet/caf%C3%A9"},
        PushCase{"\xE2\x9C\x93", "http://h:1/tabulet/%E2%9C%93"},
        PushCase{"?#", "http://h:1/tabulet/%3F%23"}, PushCase{"a\\b", "http://h:1/tabulet/a%5Cb"},
        PushCase{"\"<>`{}", "http://h:1/tabulet/%22%3C%3E%60%7B%7D"},
        PushCase{std::string("\x00\x1f\x7f", 3), "http://h:1/tabulet/%00%1F%7F"},
        PushCase{"a:b;c=d@e&f+g,h$i!j'k(l)m*n~o",
                 "http://h:1/tabulet/a:b;c=d@e&f+g,h$i!j'k(l)m*n~o"},
        PushCase{"\xFF", "http://h:1/tabulet/%FF"}, PushCase{"", "http://h:1/tabulet/"}));

TEST(PushPathSegment, KeepsQueryAndFragment) {
  auto url = Url::parse("http://h:1/tabulet/?x=1#top");
  ASSERT_TRUE(url.has_value());
  url->pop_if_empty();
  url->push_path_segment("a b");
  // Only the path changes; the query and fragment are carried over unchanged.
  EXPECT_EQ(url->href(), "http://h:1/tabulet/a%20b?x=1#top");
}

TEST(PushPathSegment, SeveralSegmentsInARow) {
  Url url = tabulet_base();
  url.pop_if_empty();
  // ".." never climbs out of /tabulet and "." is skipped; the slash in "two/three" is encoded, so
  // it stays one segment.
  for (const char* name : {"one", "..", "two/three", ".", "four"}) {
    url.push_path_segment(name);
  }
  EXPECT_EQ(url.pathname(), "/tabulet/one/two%2Fthree/four");
}

struct PopCase {
  const char* input;
  const char* expected_pathname;
};

void PrintTo(const PopCase& c, std::ostream* out) {
  *out << c.input;
}

class PopIfEmpty : public ::testing::TestWithParam<PopCase> {};

// Only a last segment that is empty is removed, so "/a//" keeps one slash. A root path "/" becomes
// empty, and a path that is already empty stays so.
TEST_P(PopIfEmpty, RemovesOnlyAnEmptyLastSegment) {
  auto url = Url::parse(GetParam().input);
  ASSERT_TRUE(url.has_value());
  url->pop_if_empty();
  EXPECT_EQ(url->pathname(), GetParam().expected_pathname);
}

INSTANTIATE_TEST_SUITE_P(Paths, PopIfEmpty,
                         ::testing::Values(PopCase{"http://h/", ""}, PopCase{"http://h/a/", "/a"},
                                           PopCase{"http://h/a", "/a"},
                                           PopCase{"http://h/a//", "/a/"}, PopCase{"sc://h", ""}));

// A file URL reads a first segment "C|" as the drive "C:"; a pushed name must stay as it is.
TEST(PushPathSegment, AFirstFileSegmentIsNoDriveLetterByAccident) {
  // A pipe after a single letter in the first segment of a file URL is encoded so it cannot read
  // back as a drive; "C:" is left as written, and in a later segment or an http URL the pipe
  // stays.
  const struct {
    const char* base;
    const char* name;
    const char* expected_href;
  } cases[] = {
      {"file:///", "x|", "file:///x%7C"}, {"file://host/", "C|", "file://host/C%7C"},
      {"file:///", "C:", "file:///C:"},   {"file:///a/", "C|", "file:///a/C|"},
      {"http://h/", "C|", "http://h/C|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + std::string(" + ") + c.name);
    auto url = Url::parse(c.base);
    ASSERT_TRUE(url.has_value());
    url->pop_if_empty();
    url->push_path_segment(c.name);
    EXPECT_EQ(url->href(), c.expected_href);
    // Each built address must read back to the same href.
    const auto reparsed = Url::parse(url->href());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->href(), url->href());
  }
}

TEST(PathSegments, OpaquePathsAreLeftAlone) {
  // An address with no slash after the scheme has an opaque path, and both calls leave it
  // unchanged.
  auto url = Url::parse("mailto:someone@example.com");
  ASSERT_TRUE(url.has_value());
  url->pop_if_empty();
  url->push_path_segment("x");
  EXPECT_EQ(url->href(), "mailto:someone@example.com");
}

} // namespace
} // namespace palvane::url
