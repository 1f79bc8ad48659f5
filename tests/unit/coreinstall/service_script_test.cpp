#include "coreinstall/core_service.h"
#include "coreinstall/service_script.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

const std::filesystem::path kScript = "/home/a/.palvane/service/svc.mjs";
const std::string kEnv = R"(const ENV = { ...process.env, ...{"PALVANE_HOME":"/d/Core"} };)";

TEST(ReadServiceScript, ReadsTheApiAndEnvLinesAsCoreWritesThem) {
  const auto no_api = std::unexpected(std::string(kScriptNamesNoApi));
  const auto api = [](std::string module, std::string home) {
    return std::expected<ServiceScript, std::string>(ServiceScript{module, home});
  };
  const struct {
    std::string name;
    std::string text;
    std::expected<ServiceScript, std::string> expected;
  } cases[] = {
      {"as written", "import x;\nconst API = \"/core/lib/api.mjs\";\n" + kEnv + "\n",
       api("/core/lib/api.mjs", "/d/Core")},
      {"indented, CRLF", "  const API = \"/core/lib/api.mjs\" ;\r\n\t" + kEnv + "\r\n",
       api("/core/lib/api.mjs", "/d/Core")},
      {"two semicolons", "const API = \"C:\\\\core\\\\lib\\\\api.mjs\";;",
       api("C:\\core\\lib\\api.mjs", "/home/a/.palvane")},
      {"JSON escapes", "const API = \"/c\\u00f6re/\\\"q\\\"/api.mjs\";",
       api("/c\u00f6re/\"q\"/api.mjs", "/home/a/.palvane")},
      {"single-quoted", "const API = '/core/api.mjs';\nconst API = \"/core/api.mjs\";", no_api},
      {"unquoted", "const API = /core/api.mjs;\nconst API = \"/core/api.mjs\";", no_api},
      {"a number", "const API = 7;\nconst API = \"/core/api.mjs\";", no_api},
      {"text after the literal", "const API = \"/core/api.mjs\"; // here", no_api},
      {"two literals", "const API = \"/a\" \"/b\";", no_api},
      {"an empty path", "const API = \"\";", no_api},
      {"a NUL in the path", "const API = \"/core\\u0000/api.mjs\";", no_api},
      {"no API line", "const api = \"/core/api.mjs\";\nconst API= \"/x\";", no_api},
      {"the name in a comment", "// const API = \"/x\";\nconst API = \"/core/api.mjs\";",
       api("/core/api.mjs", "/home/a/.palvane")},
      {"empty", "", no_api},
      {"home two levels up without ENV", "const API = \"/a.mjs\";",
       api("/a.mjs", "/home/a/.palvane")},
      {"a numeric PALVANE_HOME",
       "const API = \"/a.mjs\";\nconst ENV = { ...process.env, ...{\"PALVANE_HOME\":7} };",
       api("/a.mjs", "/home/a/.palvane")},
      {"an empty PALVANE_HOME",
       "const API = \"/a.mjs\";\nconst ENV = { ...process.env, ...{\"PALVANE_HOME\":\"\"} };",
       api("/a.mjs", "/home/a/.palvane")},
      {"no spread", "const API = \"/a.mjs\";\nconst ENV = {\"PALVANE_HOME\":\"/d/Core\"};",
       api("/a.mjs", "/home/a/.palvane")},
      {"no final };",
       "const API = \"/a.mjs\";\nconst ENV = { ...process.env, ...{\"PALVANE_HOME\":\"/d\"} }",
       api("/a.mjs", "/home/a/.palvane")},
      {"only the first ENV line", "const API = \"/a.mjs\";\nconst ENV = 1;\n" + kEnv,
       api("/a.mjs", "/home/a/.palvane")},
      {"ENV before API", kEnv + "\nconst API = \"/a.mjs\";", api("/a.mjs", "/d/Core")},
      {"a relative PALVANE_HOME",
       "const API = \"/a.mjs\";\nconst ENV = { ...process.env, ...{\"PALVANE_HOME\":\"d/Core\"} };",
       std::unexpected(std::string(kHomeNotLocated))},
      {"more variables, spaces inside",
       "const API = \"/a.mjs\";\nconst ENV = {  ...process.env, ...  { \"NO_COLOR\": \"1\", "
       "\"PALVANE_HOME\": \"/d/Core\" }   }; ",
       api("/a.mjs", "/d/Core")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_service_script(c.text, kScript), c.expected) << c.name;
  }
}

TEST(ReadServiceScript, LocatesTheHomeTwoFoldersAboveTheScriptOrFails) {
  const std::string text = "const API = \"/a.mjs\";";
  const auto not_located = std::unexpected(std::string(kHomeNotLocated));
  const struct {
    std::filesystem::path script;
    std::expected<std::filesystem::path, std::string> home;
  } cases[] = {
      {"/home/a/.palvane/service/x.mjs", std::filesystem::path("/home/a/.palvane")},
      {"/home/a/.palvane/service/", std::filesystem::path("/home/a")},
      {"/service/x.mjs", std::filesystem::path("/")},
      {"/x.mjs", not_located}, // a script in a root folder
      {"x.mjs", not_located},
      {"service/x.mjs", not_located},      // the empty path names no folder
      {"core/service/x.mjs", not_located}, // never the Companion's own working folder
  };
  for (const auto& c : cases) {
    const auto read = read_service_script(text, c.script);
    const std::expected<std::filesystem::path, std::string> home =
        read ? std::expected<std::filesystem::path, std::string>(read->home)
             : std::unexpected(read.error());
    EXPECT_EQ(home, c.home) << c.script;
  }
}

TEST(ReadServiceScript, AnswersUnreadableForTextThatIsNotUtf8) {
  const auto read = read_service_script("const API = \"/a\xff.mjs\";", "/s p/svc.mjs");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Cannot read the Palvane service script at /s p/svc.mjs.");
  EXPECT_EQ(script_unreadable("/s/{}.mjs"), "Cannot read the Palvane service script at /s/{}.mjs.");
}

} // namespace
} // namespace palvane::coreinstall
