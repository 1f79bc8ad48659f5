/*
 * Tests `read_core_service`, which queries the registered service task through PowerShell inside a
 * Windows-like root. It takes node and a `.mjs` script from the task's action, then reads the
 * script for the API module and home. It answers a `CoreService`, nothing when no task exists, or
 * an error text. `register_task` writes the task each case reads, and `replace_powershell` swaps
 * the query program's shell body to produce each kind of answer or failure.
 */
#include "coreinstall/core_service.h"
#include "service_task.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::TempDir;
using palvane::testing::WindowsRoot;
using testing::quoted;
using testing::register_task;
using testing::write_file;
using testing::write_service_script;

using ServiceRead = std::expected<std::optional<CoreService>, std::string>;

// Text in single quotes for sh, which then expands nothing inside.
std::string sh_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// Wraps an error text as the failing side of a `ServiceRead`.
ServiceRead failure(std::string_view text) {
  return std::unexpected(std::string(text));
}

// The action must be quoted node then the quoted script as its only argument, optionally after the
// console host with `--headless`, whose name matches in any case. Any other shape, including a
// `.MJS` extension, gives `kTaskScriptUnrecognized`. A script that cannot be read gives a message
// naming its path, and deleting the task file gives nothing rather than an error.
TEST(ReadCoreService, ReadsTheTaskAndItsScriptThroughTheStandIns) {
  WindowsRoot root;
  TempDir dir;
  const auto node = dir.path() / "node js" / "node.exe";
  const auto home = dir.path() / "Users" / "a b" / ".palvane";
  const auto script = home / "service" / "palvane-service.mjs";
  const auto api = home / "lib" / "current" / "lib" / "api.mjs";
  // The script names both the API module and the home, so the expected service carries those exact
  // paths.
  write_service_script(script, api, home);
  const auto conhost = root.tool("conhost.exe");
  const auto upper_conhost = conhost.parent_path() / "CONHOST.EXE";
  const CoreService expected{node, script, api, home};

  const struct {
    std::string name;
    std::string action;
    ServiceRead expected;
  } cases[] = {
      {"node and script quoted", quoted(node) + " " + quoted(script), expected},
      {"through the console host",
       quoted(conhost) + " --headless " + quoted(node) + " " + quoted(script), expected},
      {"through CONHOST.EXE",
       quoted(upper_conhost) + " --headless " + quoted(node) + " " + quoted(script), expected},
      {"no arguments", quoted(node), failure(kTaskScriptUnrecognized)},
      {"a .MJS script", quoted(node) + " " + quoted(home / "service" / "svc.MJS"),
       failure(kTaskScriptUnrecognized)},
      {"the script second", quoted(node) + " --inspect " + quoted(script),
       failure(kTaskScriptUnrecognized)},
      {"a missing script", quoted(node) + " " + quoted(home / "gone.mjs"),
       failure("Cannot read the Palvane service script at " + (home / "gone.mjs").string() + ".")},
  };
  for (const auto& c : cases) {
    register_task(root, c.action);
    EXPECT_EQ(read_core_service(), c.expected) << c.name;
  }
  // Asserted so that the nothing answered next is known to come from the task being gone.
  ASSERT_TRUE(std::filesystem::remove(root.root() / "System32" / "Tasks" / "palvane"));
  EXPECT_EQ(read_core_service(), ServiceRead(std::nullopt)) << "no task";
}

// The script must be a regular file of at most 4 MiB (4194304 bytes) in UTF-8. A FIFO, a folder, a
// file one byte over, and the not-UTF-8 text all give the same unreadable message. A file of
// exactly 4194304 bytes is read, and since it names no home, the home is the parent of the
// script's folder: `dir/s/at-limit.mjs` gives `dir`.
TEST(ReadCoreService, ReadsOnlyRegularScriptsOfAtMostFourMebibytes) {
  WindowsRoot root;
  TempDir dir;
  const auto unreadable = [](const std::filesystem::path& script) {
    return failure("Cannot read the Palvane service script at " + script.string() + ".");
  };
  const auto fifo = dir.path() / "fifo.mjs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = dir.path() / "folder.mjs";
  std::filesystem::create_directories(folder);
  const auto large = dir.path() / "s" / "large.mjs";
  const std::string api_line = "const API = \"/a.mjs\";\n";
  // The spaces bring the file to 4 MiB plus one byte, just over the limit.
  write_file(large, api_line + std::string(4 * 1024 * 1024 - api_line.size() + 1, ' '));
  const auto at_limit = dir.path() / "s" / "at-limit.mjs";
  write_file(at_limit, api_line + std::string(4 * 1024 * 1024 - api_line.size(), ' '));
  const auto not_utf8 = dir.path() / "s" / "latin1.mjs";
  write_file(not_utf8, "const API = \"/caf\xe9.mjs\";\n");

  const struct {
    std::filesystem::path script;
    ServiceRead expected;
  } cases[] = {
      {fifo, unreadable(fifo)},
      {folder, unreadable(folder)},
      {large, unreadable(large)},
      {not_utf8, unreadable(not_utf8)},
      {at_limit, CoreService{"/usr/bin/node", at_limit, "/a.mjs", dir.path()}},
  };
  for (const auto& c : cases) {
    register_task(root, "/usr/bin/node " + quoted(c.script));
    EXPECT_EQ(read_core_service(), c.expected) << c.script;
  }
}

// Empty or blank output means no task. Output that is not JSON gives `kTaskUnreadable`. A non-zero
// exit, a killed query, or stderr text without an answer gives `kTaskQueryFailed`. A JSON answer
// on stdout is used despite stderr warnings or exit 1. The last case checks that PowerShell is run
// with exactly four arguments: `-NoProfile -NonInteractive -Command` and `service_query()`.
TEST(ReadCoreService, TellsNoTaskFromAQueryThatFailed) {
  WindowsRoot root;
  TempDir dir;
  const auto script = dir.path() / "home" / "service" / "svc.mjs";
  // The script names no home, so the home comes out as `dir/home`, the parent of its `service`
  // folder.
  write_service_script(script, "/a.mjs", std::nullopt);
  const std::string answer =
      R"({"execute":"/usr/bin/node","arguments":")" + script.string() + R"("})";
  const ServiceRead found = CoreService{"/usr/bin/node", script, "/a.mjs", dir.path() / "home"};

  const struct {
    std::string name;
    std::string body;
    ServiceRead expected;
  } cases[] = {
      {"silence", "exit 0", ServiceRead(std::nullopt)},
      {"blanks", "printf ' \\r\\n\\t\\n'", ServiceRead(std::nullopt)},
      {"not JSON", "echo 'Get-ScheduledTask: no such thing'", failure(kTaskUnreadable)},
      {"stderr and exit 1", "echo 'access denied' >&2; exit 1", failure(kTaskQueryFailed)},
      {"exit 1 alone", "exit 1", failure(kTaskQueryFailed)},
      {"stderr alone", "echo 'warning' >&2", failure(kTaskQueryFailed)},
      {"a killed query", "kill -KILL $$", failure(kTaskQueryFailed)},
      {"an answer despite a warning", "echo 'warning' >&2; echo '" + answer + "'", found},
      {"the answer, then exit 1", "echo '" + answer + "'; exit 1", found},
      {"the arguments it was given",
       "[ \"$1 $2 $3\" = '-NoProfile -NonInteractive -Command' ] && [ \"$4\" = " +
           sh_quoted(service_query()) + " ] && [ $# -eq 4 ] && echo '" + answer + "'",
       found},
  };
  for (const auto& c : cases) {
    testing::replace_powershell(root, c.body);
    EXPECT_EQ(read_core_service(), c.expected) << c.name;
  }
  // Without the PowerShell program the query cannot run, which is reported as a failed query
  // rather than as no task.
  std::filesystem::remove(root.tool("powershell.exe"));
  EXPECT_EQ(read_core_service(), failure(kTaskQueryFailed)) << "no program";
}

} // namespace
} // namespace palvane::coreinstall
