/*
 * Checks that a handover, holding a start's arguments and working folder, is written as a JSON
 * object with arguments and folder members and is read back. The tests cover exact round trips,
 * replacement of invalid UTF-8, skipping of unknown members, and refusal of malformed or ambiguous
 * messages.
 */
#include "platform/handover_message.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace palvane::platform {
namespace {

using namespace std::string_literals;

TEST(HandoverMessage, AStartsHandoverReadsBackAsItWasSent) {
  // The cases cover an empty list and folder, an empty argument, and text that JSON must escape
  // (quotes, a backslash and a newline) beside non-ASCII letters.
  const Handover cases[] = {
      {{}, ""},
      {{"--after-update", "42"}, "/some/folder"},
      {{"ünïcödé \"quoted\"", "back\\slash", "line\nbreak", ""}, "/tmp/with space"},
  };
  for (const Handover& sent : cases) {
    const std::string message = handover_message(sent);
    const auto read = read_handover_message(message);
    ASSERT_TRUE(read.has_value()) << message;
    EXPECT_EQ(read->arguments, sent.arguments) << message;
    EXPECT_EQ(read->working_folder, sent.working_folder) << message;
  }
}

TEST(HandoverMessage, InvalidUtf8TravelsAsReplacementCharacters) {
  // Each invalid byte becomes U+FFFD, written as the UTF-8 bytes EF BF BD, in both an argument and
  // the folder.
  EXPECT_EQ(handover_message({{"a\xff"}, "/f\xc3"}),
            "{\"arguments\":[\"a\xef\xbf\xbd\"],\"folder\":\"/f\xef\xbf\xbd\"}");
}

TEST(HandoverMessage, ReadsTheFormAndIgnoresOtherMembers) {
  const auto read = read_handover_message(
      R"({"version":2,"folder":"/home/u","arguments":["a","\u00e9"],"extra":{"x":[1]}})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->arguments, (std::vector<std::string>{"a", "é"}));
  EXPECT_EQ(read->working_folder, "/home/u");
}

TEST(HandoverMessage, RefusesAMessageNoStartSends) {
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "arguments folder"},
      {"cut off", R"({"arguments":["a"],"folder":"/)"},
      {"text after the object", R"({"arguments":[],"folder":"/"} ok)"},
      {"not an object", R"([[],"/"])"},
      {"no arguments", R"({"folder":"/"})"},
      {"no folder", R"({"arguments":[]})"},
      {"arguments not a list", R"({"arguments":"a","folder":"/"})"},
      {"an argument not text", R"({"arguments":["a",1],"folder":"/"})"},
      {"an argument null", R"({"arguments":[null],"folder":"/"})"},
      {"folder not text", R"({"arguments":[],"folder":null})"},
      {"NUL in an argument", R"({"arguments":["a\u0000b"],"folder":"/"})"},
      {"NUL in the folder", R"({"arguments":[],"folder":"/tmp\u0000"})"},
      {"raw NUL after the object", "{\"arguments\":[],\"folder\":\"/\"}\0"s},
      {"repeated member", R"({"arguments":[],"folder":"/","folder":"/etc"})"},
      {"invalid UTF-8", "{\"arguments\":[\"\xff\"],\"folder\":\"/\"}"},
      {"byte-order mark", "\xef\xbb\xbf{\"arguments\":[],\"folder\":\"/\"}"},
  };
  // Each case is refused outright, including a NUL inside a string, a repeated member, a
  // byte-order mark and anything after the object.
  for (const auto& c : cases) {
    EXPECT_FALSE(read_handover_message(c.message).has_value()) << c.name;
  }
}

} // namespace
} // namespace palvane::platform
