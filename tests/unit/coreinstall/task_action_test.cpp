#include "coreinstall/core_service.h"
#include "coreinstall/task_action.h"
#include "coreinstall/task_arguments.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using Arguments = std::vector<std::string>;

TEST(SplitTaskArguments, SeparatesAtWhiteSpaceOutsideQuotesWithoutEscapes) {
  const struct {
    std::string line;
    Arguments expected;
  } cases[] = {
      {"a\"\"b", {"ab"}},
      {"\"\" x", {"", "x"}},
      {"a  b", {"a", "b"}},
      {"  a \t\r\n b  ", {"a", "b"}},
      {"a\u3000b\u00A0c", {"a", "b", "c"}},
      {"a\u2000b\u200Ac\u2028d\u2029e\u202Ff\u205Fg\u1680h\u0085i\vj\fk",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
      {"a\u200Bb", {"a\u200Bb"}}, // a zero-width space is not white space
      {"C:\\core\\svc.mjs \"C:\\a b\\\"", {"C:\\core\\svc.mjs", "C:\\a b\\"}},
      {"\"C:\\Program Files\\x.mjs\" --flag", {"C:\\Program Files\\x.mjs", "--flag"}},
      {"\"a \u3000b\"", {"a \u3000b"}},
      {"\"unclosed b", {"unclosed b"}},
      {"\"", {""}},
      {"", {}},
      {"   ", {}},
      {"a\xff b", {"a\xff", "b"}}, // ill-formed bytes are ordinary characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_task_arguments(c.line), c.expected) << c.line;
  }
}

TEST(TaskActionOf, ReadsNodeAndScriptDirectlyOrThroughTheConsoleHost) {
  const auto unrecognized = std::unexpected(std::string(kTaskScriptUnrecognized));
  const auto unreadable = std::unexpected(std::string(kTaskUnreadable));
  const struct {
    std::string answer;
    std::expected<TaskAction, std::string> expected;
  } cases[] = {
      {R"({"execute":"\"/opt/node js/node\"","arguments":"\"/home/a/.palvane/service/svc.mjs\""})",
       TaskAction{"/opt/node js/node", "/home/a/.palvane/service/svc.mjs"}},
      {R"({"execute":" \"\"/usr/bin/node\"\" ","arguments":"/svc.mjs"})",
       TaskAction{"/usr/bin/node", "/svc.mjs"}},
      {R"({"execute":"/win/System32/conhost.exe","arguments":"--headless --x \"/opt/node js/node\" /core/svc.mjs"})",
       TaskAction{"/opt/node js/node", "/core/svc.mjs"}},
      {R"({"execute":"\"/win/System32/CONHOST.EXE\"","arguments":"--headless /usr/bin/node /core/svc.mjs extra"})",
       TaskAction{"/usr/bin/node", "/core/svc.mjs"}},
      {R"({"execute":"conhost.exe","arguments":"/usr/bin/node /core/svc.mjs"})",
       TaskAction{"/usr/bin/node", "/core/svc.mjs"}},
      {R"({"execute":"/win/conhost.exe","arguments":"--headless --x"})", unrecognized},
      {R"({"execute":"/win/conhost.exe","arguments":"--headless /usr/bin/node"})", unrecognized},
      {R"({"execute":"/win/myconhost.exe","arguments":"/usr/bin/node /core/svc.mjs"})",
       unrecognized}, // only the console host itself skips to its second argument
      {R"({"execute":"/usr/bin/node","arguments":null})", unrecognized},
      {R"({"execute":"/usr/bin/node"})", unrecognized},
      {R"({"execute":"/usr/bin/node","arguments":"/core/svc.MJS"})", unrecognized},
      {R"({"execute":"/usr/bin/node","arguments":"--inspect /core/svc.mjs"})", unrecognized},
      {R"({"execute":"/usr/bin/node","arguments":"\"/core/svc.mjs\"\"\""})",
       TaskAction{"/usr/bin/node", "/core/svc.mjs"}},
      {R"({"execute":7,"arguments":"/core/svc.mjs"})", TaskAction{"", "/core/svc.mjs"}},
      {R"(["/usr/bin/node","/core/svc.mjs"])", unrecognized},
      {R"("/core/svc.mjs")", unrecognized},
      {"not json", unreadable},
      {R"({"execute":"a","execute":"b","arguments":"/s.mjs"})", unreadable},
      {R"({"execute":"/usr/bin/node","arguments":"/s.mjs"} trailing)", unreadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(task_action_of(c.answer), c.expected) << c.answer;
  }
}

TEST(ServiceQuery, NamesTheTaskInThePowerShellScript) {
  EXPECT_EQ(service_query(),
            "$t = Get-ScheduledTask -TaskName 'Palvane' -TaskPath '\\' -ErrorAction "
            "SilentlyContinue; if ($t) { $a = $t.Actions[0]; [pscustomobject]@{ execute = "
            "$a.Execute; arguments = $a.Arguments } | ConvertTo-Json -Compress }");
}

} // namespace
} // namespace palvane::coreinstall
