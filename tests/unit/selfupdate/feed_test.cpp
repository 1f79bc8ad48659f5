#include "selfupdate/feed.h"

#include <gtest/gtest.h>

namespace palvane::selfupdate {
namespace {

const std::string digest(64, 'a');
const std::vector<std::pair<std::string, std::string>> member_list = {
    {"version", R"("version":"0.3.0")"},
    {"notes", R"("notes":"Fixes.")"},
    {"url", R"("url":"https://h.example/c.exe")"},
    {"sha256", R"("sha256":")" + digest + "\""},
    {"size", R"("size":42)"},
};
const Feed full{"0.3.0", "Fixes.", "https://h.example/c.exe", digest, 42};

// The five members, one of them written as `replacement` instead ("" leaves it out).
std::string object_with(std::string_view name, std::string_view replacement) {
  std::string text;
  for (const auto& [member, written] : member_list) {
    const std::string_view part = member == name ? replacement : std::string_view(written);
    if (!part.empty()) {
      text += (text.empty() ? "" : ",") + std::string(part);
    }
  }
  return "{" + text + "}";
}

// The five members without their braces, for objects that add to them.
const std::string members = [] {
  const std::string object = object_with("", "");
  return object.substr(1, object.size() - 2);
}();

std::string array_of(std::string_view notes, std::string_view extra = "") {
  return R"(["0.3.0",)" + std::string(notes) + R"(,"https://h.example/c.exe",")" + digest +
         R"(",42)" + std::string(extra) + "]";
}

TEST(ReadFeed, ReadsTheObjectAndArrayFormsAndRefusesEveryBrokenRule) {
  Feed no_notes = full;
  no_notes.notes = "";
  Feed largest = full;
  largest.size = 18446744073709551615ull;
  Feed zero = full;
  zero.size = 0;
  const struct {
    std::string name;
    std::string text;
    std::optional<Feed> expected;
  } cases[] = {
      {"object", "{" + members + "}", full},
      {"members in another order",
       R"({"size":42,"sha256":")" + digest +
           R"(","url":"https://h.example/c.exe","notes":"Fixes.","version":"0.3.0"})",
       full},
      {"white space around, a line feed after", " \t\r\n{" + members + "}\n", full},
      {"notes absent", object_with("notes", ""), no_notes},
      {"notes null", object_with("notes", R"("notes":null)"), std::nullopt},
      {"notes a number", object_with("notes", R"("notes":1)"), std::nullopt},
      {"version missing", object_with("version", ""), std::nullopt},
      {"url missing", object_with("url", ""), std::nullopt},
      {"sha256 null", object_with("sha256", R"("sha256":null)"), std::nullopt},
      {"version a number", object_with("version", R"("version":3)"), std::nullopt},
      {"url an array", object_with("url", R"("url":["https://h.example/c.exe"])"), std::nullopt},
      {"size as text", object_with("size", R"("size":"1")"), std::nullopt},
      {"size -1", object_with("size", R"("size":-1)"), std::nullopt},
      {"size -0", object_with("size", R"("size":-0)"), std::nullopt},
      {"size 1.5", object_with("size", R"("size":1.5)"), std::nullopt},
      {"size 42.0", object_with("size", R"("size":42.0)"), std::nullopt},
      {"size 1e3", object_with("size", R"("size":1e3)"), std::nullopt},
      {"size 2^64", object_with("size", R"("size":18446744073709551616)"), std::nullopt},
      {"size 2^64 - 1", object_with("size", R"("size":18446744073709551615)"), largest},
      {"size 0", object_with("size", R"("size":0)"), zero},
      {"url twice", "{" + members + R"(,"url":"https://h.example/c.exe"})", std::nullopt},
      {"url twice, once escaped", "{" + members + R"(,"u\u0072l":"https://h.example/c.exe"})",
       std::nullopt},
      {"notes twice", "{" + members + R"(,"notes":"Fixes."})", std::nullopt},
      {"an unknown member", "{" + members + R"(,"signature":{"a":[1,2]}})", full},
      {"an unknown member repeated", "{" + members + R"(,"x":1,"x":{"y":2,"y":3},"x":null})", full},
      {"nesting over 128 in an unknown member",
       "{" + members + R"(,"x":)" + std::string(128, '[') + std::string(128, ']') + "}",
       std::nullopt},
      {"an unknown member that is not JSON", "{" + members + R"(,"x":tru})", std::nullopt},
      {"array form", array_of(R"("Fixes.")"), full},
      {"array form with empty notes", array_of(R"("")"), no_notes},
      {"array form with null notes", array_of("null"), std::nullopt},
      {"array of four", R"(["0.3.0","https://h.example/c.exe",")" + digest + R"(",42])",
       std::nullopt},
      {"array of six", array_of(R"("Fixes.")", ",1"), std::nullopt},
      {"trailing text", "{" + members + "} x", std::nullopt},
      {"a second value", "{" + members + "}{}", std::nullopt},
      {"a byte-order mark", "\xEF\xBB\xBF{" + members + "}", std::nullopt},
      {"invalid UTF-8 in notes", object_with("notes", "\"notes\":\"a\xFF\""), std::nullopt},
      {"a NUL byte after the value", "{" + members + "}" + std::string(1, '\0'), std::nullopt},
      {"empty body", "", std::nullopt},
      {"a string", R"("0.3.0")", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_feed(c.text), c.expected) << c.text;
  }
}

} // namespace
} // namespace palvane::selfupdate
