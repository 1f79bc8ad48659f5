/*
 * Tests two text checks used when fetching Node.js: is_node_version, which accepts a version name
 * such as v22.12.0, and find_node_checksum, which picks the SHA-256 hash for a file name out of a
 * checksum list. Each test is a table of inputs with expected answers.
 */
#include "coreinstall/node_release_text.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

// Each part is one to four ASCII digits after a lower-case v, with no sign, suffix or surrounding
// space; v9999.9999.9999 passes and v12345.0.0 fails on its five digits.
TEST(IsNodeVersion, WantsVAndThreePartsOfOneToFourDigits) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"v22.12.0", true},    {"v8.0.1", true},    {"v9999.9999.9999", true},
      {"22.12.0", false},    {"v22.12", false},   {"v22.12.0-rc.1", false},
      {"v12345.0.0", false}, {"V22.12.0", false}, {"v22.12.0.1", false},
      {"v22..0", false},     {"v.1.2", false},    {"v1.2.", false},
      {"v1.2.3 ", false},    {" v1.2.3", false},  {"v", false},
      {"", false},           {"v+1.2.3", false},  {"v1.-2.3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_node_version(c.text), c.valid) << '"' << c.text << '"';
  }
}

// A line counts when its first field is exactly 64 hex digits and its second field equals the name
// in the same letter case. Any white space, including a tab, a carriage return or U+00A0,
// separates fields, and fields after the second are ignored. The first line that counts wins, and
// its hash comes back in lower case, so 64 B's give 64 b's.
TEST(FindNodeChecksum, TakesTheFirstLineThatCountsInLowerCase) {
  const std::string lower(64, 'a');
  const std::string upper(64, 'B');
  const std::string other(64, 'c');
  const std::string name = "node-v22.12.0-win-x64.zip";
  const struct {
    const char* what;
    std::string list;
    std::optional<std::string> found;
  } cases[] = {
      {"two spaces and a carriage return", lower + "  " + name + "\r\n", lower},
      {"upper case answered in lower case", upper + "  " + name + "\n", std::string(64, 'b')},
      {"name first", name + "  " + lower + "\n", std::nullopt},
      {"63 digits", lower.substr(1) + "  " + name + "\n", std::nullopt},
      {"65 digits", lower + "a  " + name + "\n", std::nullopt},
      {"a non-hex digit", "g" + lower.substr(1) + "  " + name + "\n", std::nullopt},
      {"only the hash", lower + "\n", std::nullopt},
      {"a longer name", lower + "  " + name + ".asc\n", std::nullopt},
      {"the name in another case", lower + "  NODE-v22.12.0-win-x64.zip\n", std::nullopt},
      {"the first of two", lower + "  " + name + "\n" + other + "  " + name + "\n", lower},
      {"after a line that does not count", "x  " + name + "\n" + other + "  " + name + "\n", other},
      {"leading and trailing white space", " \t" + lower + "\t" + name + "  \n", lower},
      {"Unicode white space between", lower + "\u00a0" + name, lower},
      {"further fields ignored", lower + "  " + name + "  extra\n", lower},
      {"no final newline", lower + "  " + name, lower},
      {"a carriage return inside is white space", lower + "\r" + name + "\n", lower},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_node_checksum(c.list, name), c.found) << c.what;
  }
}

} // namespace
} // namespace palvane::coreinstall
