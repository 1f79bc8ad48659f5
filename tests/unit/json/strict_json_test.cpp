#include "text/utf8.h"

#include "json/strict_json.h"
#include <gtest/gtest.h>

namespace palvane::json {
namespace {

std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

struct RejectCase {
  std::string name;
  std::string text;
  std::string error_part;
};

TEST(StrictJson, Rejects) {
  const std::vector<RejectCase> cases = {
      {"duplicate member", R"({"a":1,"a":2})", "duplicate member \"a\""},
      {"duplicate in nested object", R"({"x":{"k":1,"k":1}})", "duplicate member \"k\""},
      {"byte-order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
      {"too deep", nested(max_depth + 1), "nesting deeper than 128"},
      {"trailing text", R"({} x)", "syntax error"},
      {"two values", R"(1 2)", "syntax error"},
      {"comment", "// note\n{}", "syntax error"},
      {"empty", "", "syntax error"},
      {"non-JSON white space", "\v{}", "syntax error"},
      {"NUL after the value", std::string("{}\0{\"x\":", 8), "syntax error at byte 3"},
      {"NUL after a number", std::string("6\0", 2), "a NUL byte is not JSON"},
      {"NUL before the value", std::string(" \0[]", 4), "syntax error at byte 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_strict(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
  }
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) {
      return true;
    }
  }
  return false;
}

TEST(StrictJson, ErrorsAreOneLineOfUtf8WhateverTheInputHolds) {
  const std::vector<RejectCase> cases = {
      {"line feed in a duplicate name", R"({"a\nb":1,"a\nb":2})", R"(duplicate member "a\nb")"},
      {"escape in a duplicate name", R"({"\u001b[2J":1,"\u001b[2J":2})",
       R"(duplicate member "\u001b[2J")"},
      {"next line in a duplicate name", R"({"\u0085":1,"\u0085":2})",
       R"(duplicate member "\u0085")"},
      {"delete in a duplicate name", "{\"\x7f\":1,\"\x7f\":2}", R"(duplicate member "\u007f")"},
      {"quote and backslash in a duplicate name", R"({"q\"\\":1,"q\"\\":2})",
       R"(duplicate member "q\"\\")"},
      {"delete in a literal", "[\x7f]", "\\u007f"},
      {"raw line feed in a string", "[\"a\nb\"]", "syntax error"},
      {"carriage return and tab in a string", "[\"\r\t\"]", "syntax error"},
      {"stray byte in a string", "[\"\xff\"]", R"(last read: '"\xff')"},
      {"stray byte in a literal", "[tr\xff]", R"(last read: '[tr\xff')"},
      {"stray byte after a number", "[1\xfe]", R"(last read: '1\xfe')"},
      {"stray byte in a member name", "{\"\x80\":1}", R"(last read: '"\x80')"},
      {"lead byte without its follower", "[\"\xc3(\"]", R"(last read: '"\xc3(')"},
      {"sequence cut off at the end", "[\"\xe2\x82", R"(last read: '"\xe2\x82')"},
      {"overlong form", "[\"\xc0\xaf\"]", R"(last read: '"\xc0')"},
      {"surrogate", "[\"\xed\xa0\x80\"]", R"(last read: '"\xed\xa0')"},
      {"past U+10FFFF", "[\"\xf4\x90\x80\x80\"]", R"(last read: '"\xf4\x90')"},
      {"well-formed text before the stray byte", "[\"\xc3\xa9\xff\"]",
       "last read: '\"\xc3\xa9\\xff'"},
      {"first byte of a character outside a string", "\xc3\xa9", R"(last read: '\xc3')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_strict(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
    EXPECT_FALSE(has_control_character(parsed.error())) << parsed.error();
    EXPECT_TRUE(text::is_valid_utf8(parsed.error())) << parsed.error();
  }
}

TEST(StrictJson, AcceptsAndKeepsMemberOrder) {
  auto parsed = parse_strict(" \t\r\n{\"z\":1,\"a\":[true,null,\"x\"],\"m\":{\"b\":2,\"a\":1}} \n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(to_compact_text(*parsed), R"({"z":1,"a":[true,null,"x"],"m":{"b":2,"a":1}})");
}

TEST(StrictJson, DepthLimitIsInclusive) {
  EXPECT_TRUE(parse_strict(nested(max_depth)).has_value());
}

TEST(StrictJson, SameNameInSiblingObjectsIsFine) {
  EXPECT_TRUE(parse_strict(R"([{"a":1},{"a":2}])").has_value());
}

TEST(StrictJson, NamedUniqueMembersOnlyInTheOutermostObject) {
  constexpr std::string_view names[] = {"url", "size"};
  struct Case {
    std::string text;
    bool accepted;
    std::string compact; // when accepted
  };
  const std::vector<Case> cases = {
      {R"({"url":"a","url":"b"})", false, ""},
      {R"({"url":"a","u\u0072l":"b"})", false, ""},
      {R"({"x":1,"x":2,"url":"a"})", true, R"({"x":2,"url":"a"})"},
      {R"({"x":{"url":1,"url":2}})", true, R"({"x":{"url":2}})"},
      {R"({"x":{"k":{"k":1,"k":[1]}}})", true, R"({"x":{"k":{"k":[1]}}})"},
      {R"([{"url":1,"url":2}])", true, R"([{"url":2}])"},
      {"\xEF\xBB\xBF{}", false, ""},
      {"{} x", false, ""},
      {"{\"x\":" + nested(max_depth) + "}", false, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_strict(c.text, names);
    ASSERT_EQ(parsed.has_value(), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(to_compact_text(*parsed), c.compact) << c.text;
    }
  }
  EXPECT_TRUE(parse_strict("{\"x\":" + nested(max_depth - 1) + "}", names).has_value());
}

TEST(StrictJson, LastMemberWinsKeepsEveryOtherRule) {
  struct Case {
    std::string text;
    bool accepted;
    std::string compact; // when accepted
  };
  const std::vector<Case> cases = {
      {R"({"a":1,"a":2})", true, R"({"a":2})"},
      {R"({"a":{"x":1},"b":0,"a":{"y":2}})", true, R"({"a":{"y":2},"b":0})"},
      {R"({"x":{"k":1,"k":[1],"k":null}})", true, R"({"x":{"k":null}})"},
      {R"([{"k":1,"k":2},{"k":3}])", true, R"([{"k":2},{"k":3}])"},
      {"\xEF\xBB\xBF{}", false, ""},
      {"// note\n{}", false, ""},
      {R"({"a":1,})", false, ""},
      {"{} x", false, ""},
      {nested(max_depth + 1), false, ""},
      {std::string("{}\0", 3), false, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_last_member_wins(c.text);
    ASSERT_EQ(parsed.has_value(), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(to_compact_text(*parsed), c.compact) << c.text;
    }
  }
  EXPECT_TRUE(parse_last_member_wins(nested(max_depth)).has_value());
}

TEST(StrictJson, CompactTextReplacesInvalidUtf8) {
  EXPECT_EQ(to_compact_text(Value("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

} // namespace
} // namespace palvane::json
