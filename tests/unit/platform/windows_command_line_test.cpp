#include "platform/windows_command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace palvane::platform {
namespace {

TEST(QuoteWindowsArgument, FollowsTheRuntimeParsingRules) {
  const struct {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {R"(C:\Program Files\nodejs\node.exe)", R"("C:\Program Files\nodejs\node.exe")"},
      {R"(C:\no\spaces\)", R"(C:\no\spaces\)"},      // backslashes alone need nothing
      {R"(C:\with space\)", R"("C:\with space\\")"}, // a trailing backslash before the quote
      {R"(C:\two\\ end\\)", R"("C:\two\\ end\\\\")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"}, // backslashes before a quote doubled
      {"\"", R"("\"")"},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"x\vy", "\"x\vy\""},
      {R"(a\b\c)", R"(a\b\c)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
  }
}

// A NUL would end the command line there and drop everything after it.
TEST(QuoteWindowsArgument, RefusesAnEmbeddedNul) {
  using namespace std::string_literals;
  for (const std::string& argument : {"\0"s, "a\0b"s, "a b\0"s, "\\\0\""s}) {
    EXPECT_EQ(quote_windows_argument(argument), std::nullopt);
  }
}

TEST(WindowsCommandLine, QuotesTheProgramAndEachArgument) {
  const std::vector<std::string> arguments{"-p", "process.versions.modules", "", "a b"};
  EXPECT_EQ(windows_command_line(R"(C:\Program Files\nodejs\node.exe)", arguments),
            R"("C:\Program Files\nodejs\node.exe" -p process.versions.modules "" "a b")");
  EXPECT_EQ(windows_command_line(R"(C:\Windows\System32\tar.exe)", {}),
            R"("C:\Windows\System32\tar.exe")");
}

TEST(WindowsCommandLine, RefusesWhatWouldEndTheLineOrTheProgramEarly) {
  using namespace std::string_literals;
  const std::string node = R"(C:\Program Files\nodejs\node.exe)";
  const std::vector<std::string> with_nul{"-p", "a\0b"s};
  EXPECT_EQ(windows_command_line(node, with_nul), std::nullopt);
  EXPECT_EQ(windows_command_line(R"(C:\a"b.exe)", {}), std::nullopt);
  EXPECT_EQ(windows_command_line("C:\\a\0.exe"s, {}), std::nullopt);
  EXPECT_EQ(windows_command_line(node, {}, "/c x\0y"s), std::nullopt);
}

TEST(WindowsCommandLine, PassesTheVerbatimTailUnquoted) {
  const std::string tail = R"(/d /c mklink /J "C:\a b\lib\current" "C:\a b\lib\1.4.0")";
  EXPECT_EQ(
      windows_command_line(R"(C:\Windows\System32\cmd.exe)", {}, tail),
      R"("C:\Windows\System32\cmd.exe" /d /c mklink /J "C:\a b\lib\current" "C:\a b\lib\1.4.0")");
}

TEST(CmdQuoted, RefusesWhatCmdWouldActOnInsideQuotes) {
  EXPECT_EQ(cmd_quoted(R"(C:\Users\a b\.palvane\lib\current)"),
            R"("C:\Users\a b\.palvane\lib\current")");
  EXPECT_EQ(cmd_quoted("C:\\x & y (1) <z>|"), "\"C:\\x & y (1) <z>|\"");
  for (const std::string text :
       {"C:\\a\"b", "C:\\%PATH%", "C:\\x!y!", "C:\\x^y", "C:\\a\r\nb", "C:\\a\tb"}) {
    EXPECT_EQ(cmd_quoted(text), std::nullopt) << text;
  }
}

} // namespace
} // namespace palvane::platform
