// Agent configurations hold names and notes in any script. The TOML reader's check for non-ASCII
// white space is reached by most of these characters wherever white space may stand, so these
// cases pin what the reader makes of them.
#include "agents/toml_config.h"

#include <gtest/gtest.h>
#include <string>

namespace palvane::agents {
namespace {

struct TextCase {
  std::string description;
  std::string toml;
  json::Value expected;
};

TEST(TomlText, NonAsciiTextReadsAsWritten) {
  const std::vector<TextCase> cases = {
      {"accented Latin in a basic key and string",
       R"("café" = "crème brûlée")",
       {{"café", "crème brûlée"}}},
      {"Greek in a literal key and string", "'λόγος' = 'Ἀθῆναι'", {{"λόγος", "Ἀθῆναι"}}},
      {"Cyrillic in a table header and string",
       "[\"серверы\"]\n\"имя\" = 'Привет, мир'\n",
       {{"серверы", {{"имя", "Привет, мир"}}}}},
      // The reader's tables keep their keys sorted, so the expected members are too.
      {"CJK and its punctuation",
       "\"日本語\" = \"あいう、テスト。\"\n'⺀' = '〜'\n",
       {{"⺀", "〜"}, {"日本語", "あいう、テスト。"}}},
      {"Arabic presentation forms", "\"ﻻ\" = 'ﭐﻼ'", {{"ﻻ", "ﭐﻼ"}}},
      {"accented Latin after a line-ending backslash", "a = \"\"\"x\\\n  é\"\"\"", {{"a", "xé"}}},
      {"Greek after a line-ending backslash", "a = \"\"\"\\\n   Ωμέγα\"\"\"", {{"a", "Ωμέγα"}}},
      {"Cyrillic after a line-ending backslash", "a = \"\"\"Ж\\\n\n\tё\"\"\"", {{"a", "Жё"}}},
      {"CJK after a line-ending backslash", "a = \"\"\"\\\n 、日本\"\"\"", {{"a", "、日本"}}},
      {"a multi-line literal string", "a = '''\nЖурнал\n  é ü'''", {{"a", "Журнал\n  é ü"}}},
      {"text in arrays and inline tables",
       "a = [ \"é\" , 'ж' ]\nb = { \"λ\" = \"あ\" }\n",
       {{"a", {"é", "ж"}}, {"b", {{"λ", "あ"}}}}},
      {"text in comments", "# café λόγος ключ 日本、\na = 1 # ﻻ 〜\n", {{"a", 1}}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.description);
    const auto document = parse_toml_config(c.toml);
    ASSERT_TRUE(document.has_value()) << "line " << document.error().line;
    EXPECT_EQ(*document, c.expected);
  }
}

TEST(TomlText, NonAsciiTextWhereOnlyAKeyOrWhiteSpaceMayStandIsAnError) {
  const struct {
    std::string description;
    std::string toml;
    std::size_t line;
  } cases[] = {
      // An error at the very start of line k counts the k - 1 lines before it.
      {"a lone accented letter", "é", 0},
      {"a bare Cyrillic key", "a = 1\nключ = 2\n", 1},
      {"a CJK mark after a value", "a = 1\nb = 2 、\n", 2},
      {"Greek after a table header", "[a] λ\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const auto document = parse_toml_config(c.toml);
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().kind, TomlError::Kind::syntax);
    EXPECT_EQ(document.error().line, c.line);
  }
}

} // namespace
} // namespace palvane::agents
