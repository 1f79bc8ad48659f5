/*
 * Tests rewrite_service_api. It replaces the first line of a service script that declares "const
 * API =" with one naming the given module path, keeping the line ending and every other line. The
 * path is written as one JSON string with backslashes, quotes and newlines escaped. A script with
 * no such line gives the kScriptNamesNoApi error.
 */
#include "coreinstall/core_service.h"
#include "coreinstall/service_api_rewrite.h"

#include <gtest/gtest.h>
#include <string>

namespace palvane::coreinstall {
namespace {

// Leading white space and a trailing comment go with the replaced line. A commented-out
// declaration is passed over, and a last line without a newline gets none.
TEST(RewriteServiceApi, ReplacesOnlyTheFirstApiLineKeepingItsEnding) {
  const std::filesystem::path module = "/home/a/.palvane/lib/current/lib/api.mjs";
  const std::string named = R"(const API = "/home/a/.palvane/lib/current/lib/api.mjs";)";
  const struct {
    std::string script;
    std::string rewritten;
  } cases[] = {
      {"import x;\r\n  \tconst API = 'old.mjs'; // the API\r\nrun();\r\n",
       "import x;\r\n" + named + "\r\nrun();\r\n"},
      {"const API = \"a.mjs\";\nconst API = \"b.mjs\";\n", named + "\nconst API = \"b.mjs\";\n"},
      {"start();\nconst API = \"a.mjs\";", "start();\n" + named},
      {"// const API = \"a.mjs\";\nconst API = \"b.mjs\";\n",
       "// const API = \"a.mjs\";\n" + named + "\n"},
      {"const API = \"a.mjs\";\n\n", named + "\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_service_api(c.script, module), c.rewritten) << c.script;
  }
}

TEST(RewriteServiceApi, WritesThePathAsOneJsonString) {
  EXPECT_EQ(rewrite_service_api("const API = x;\n", R"(C:\Users\"a"\lib\api.mjs)"),
            std::string(R"(const API = "C:\\Users\\\"a\"\\lib\\api.mjs";)") + "\n");
  EXPECT_EQ(rewrite_service_api("const API = x;\n", "/tmp/new\nline/api.mjs"),
            "const API = \"/tmp/new\\nline/api.mjs\";\n");
}

TEST(RewriteServiceApi, RefusesAScriptThatNamesNoApi) {
  // The declaration needs the exact "const API =" with something after it on the same line, so
  // "API=" or an empty right side is refused.
  for (const std::string script : {"", "run();\n", "const API= \"a.mjs\";\n", "const API =\n"}) {
    EXPECT_EQ(rewrite_service_api(script, "/x/api.mjs"),
              std::unexpected(std::string(kScriptNamesNoApi)))
        << script;
  }
}

} // namespace
} // namespace palvane::coreinstall
