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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_strict(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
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

TEST(StrictJson, CompactTextReplacesInvalidUtf8) {
  EXPECT_EQ(to_compact_text(Value("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

} // namespace
} // namespace palvane::json
