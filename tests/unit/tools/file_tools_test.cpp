/*
 * Tests the Windows tool programs (tar.exe, cmd.exe, where.exe, conhost.exe, explorer.exe) that a
 * testing::WindowsRoot provides on Linux. Each test runs a tool through run_tool or run_child. It
 * checks the behaviour the tool mimics, including Windows-style output ending in CRLF, and that
 * the other argument forms tried exit with 99. The tools log each call as a JSON line when
 * PALVANE_TOOLS_LOG names a file. A program run under a name the tools do not know is refused.
 */
#include "platform/windows_command_line.h"
#include "stand_in.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

namespace palvane::tools_test {
namespace {

using ::palvane::testing::read_file;

using ::palvane::testing::write_file;

// Writes a shell script and marks it executable, so PATH lookups and execution treat it as a
// program.
void write_program(const std::filesystem::path& path, const std::string& script) {
  write_file(path, "#!/bin/sh\n" + script + "\n");
  chmod(path.c_str(), 0755);
}

// cmd.exe as the program starts it: the whole command line as one verbatim text.
platform::ChildRun mklink(const testing::WindowsRoot& root, const std::filesystem::path& link,
                          const std::filesystem::path& target) {
  platform::ChildCommand command;
  command.program = root.tool("cmd.exe");
  // value() requires that quoting succeeded for each path; cmd.exe then receives the tail exactly
  // as built.
  command.verbatim_tail = "/d /c mklink /J " + platform::cmd_quoted(link.string()).value() + " " +
                          platform::cmd_quoted(target.string()).value();
  // The 30 s limit stops a stuck cmd.exe from hanging the test.
  command.time_limit = std::chrono::seconds(30);
  return platform::run_child(command).value();
}

TEST(Tar, UnpacksAZipWithBsdtar) {
  testing::WindowsRoot root;
  testing::TempDir work;
  write_file(work.path() / "src" / "lib" / "api.mjs", "export {};\n");
  platform::ChildCommand pack;
  pack.program = "/usr/bin/bsdtar";
  // -a picks the archive format from the .zip suffix, and -C src stores the lib folder at the
  // archive root.
  pack.arguments = {
      "-a", "-c", "-f", (work.path() / "core.zip").string(), "-C", (work.path() / "src").string(),
      "lib"};
  ASSERT_EQ(platform::run_child(pack).value().exit_code, 0u);

  const auto dest = work.path() / "lib" / ".1.4.0.partial";
  std::filesystem::create_directories(dest);
  const auto run = run_tool(root, "tar.exe",
                            {"-x", "-f", (work.path() / "core.zip").string(), "-C", dest.string()});
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  // The archive's lib folder lands under the destination with its content intact.
  EXPECT_EQ(read_file(dest / "lib" / "api.mjs"), "export {};\n");

  write_file(work.path() / "broken.zip", "not a zip");
  // A file that is not a zip must fail with a nonzero code.
  EXPECT_NE(run_tool(root, "tar.exe",
                     {"-x", "-f", (work.path() / "broken.zip").string(), "-C", dest.string()})
                .exit_code,
            0u);
}

TEST(Tar, RefusesOtherArgumentForms) {
  testing::WindowsRoot root;
  // Refused: the combined -xf flag, a missing -C, create mode and an extra option.
  const std::vector<std::vector<std::string>> forms{
      {"-xf", "a.zip", "-C", "out"},
      {"-x", "-f", "a.zip"},
      {"-c", "-f", "a.zip", "-C", "out"},
      {"-x", "-f", "a.zip", "-C", "out", "--to-command=sh"},
  };
  for (const auto& form : forms) {
    EXPECT_EQ(run_tool(root, "tar.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

TEST(Cmd, MakesAJunctionAsALinkToTheTarget) {
  testing::WindowsRoot root;
  testing::TempDir work;
  const auto target = work.path() / "home dir" / "lib" / "1.4.0";
  const auto link = work.path() / "home dir" / "lib" / "current";
  std::filesystem::create_directories(target);
  write_file(target / "lib" / "cli.mjs", "cli");

  const auto run = mklink(root, link, target);
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  EXPECT_EQ(run.standard_output,
            "Junction created for " + link.string() + " <<===>> " + target.string() + "\r\n");
  // On Linux the junction is made as a symbolic link straight to the target.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), target);
  EXPECT_EQ(read_file(link / "lib" / "cli.mjs"), "cli");

  const auto again = mklink(root, link, target);
  // A second mklink onto an existing link, and a link whose parent folder is missing, both exit 1
  // with cmd.exe's own messages.
  EXPECT_EQ(again.exit_code, 1u);
  EXPECT_EQ(again.standard_error, "Cannot create a file when that file already exists.\r\n");
  const auto no_parent = mklink(root, work.path() / "missing" / "current", target);
  EXPECT_EQ(no_parent.exit_code, 1u);
  EXPECT_EQ(no_parent.standard_error, "The system cannot find the path specified.\r\n");
}

TEST(Cmd, RefusesOtherCommandLines) {
  testing::WindowsRoot root;
  // Refused: a missing /d, /D instead of /J, unquoted paths, a %variable%, a caret, a chained
  // command, stray quotes, and a command other than mklink.
  const std::vector<std::string> lines{
      R"(/c mklink /J "a" "b")",         R"(/d /c mklink /D "a" "b")",
      R"(/d /c mklink /J a b)",          R"(/d /c mklink /J "%TEMP%\a" "b")",
      R"(/d /c mklink /J "a^b" "c")",    R"(/d /c mklink /J "a" "b" & del x)",
      R"(/d /c mklink /J "a" "b"" "c")", R"(/d /c del "a")",
  };
  for (const std::string& line : lines) {
    platform::ChildCommand command;
    command.program = root.tool("cmd.exe");
    command.verbatim_tail = line;
    EXPECT_EQ(platform::run_child(command).value().exit_code, 99u) << line;
  }
  // Separate arguments are not how cmd.exe is given its command line.
  EXPECT_EQ(run_tool(root, "cmd.exe", {"/d", "/c", "mklink", "/J", "a", "b"}).exit_code, 99u);
}

TEST(Where, ListsEachMatchOnTheSearchPath) {
  testing::WindowsRoot root;
  testing::TempDir work;
  const auto first = work.path() / "first";
  const auto plain = work.path() / "not executable";
  const auto second = work.path() / "second";
  write_program(first / "node", "exit 0");
  write_file(plain / "node", "text");
  write_program(second / "node", "exit 0");
  write_program(second / "node.exe", "exit 0");
  write_program(second / "node.cmd", "exit 0");
  write_program(second / "node.sh", "exit 0");
  // The empty entry between the two colons adds no match to the output.
  const std::string path = first.string() + ":" + plain.string() + "::" + second.string();
  const auto run = run_tool(root, "where.exe", {"node"}, {{"PATH", path}});
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  // Windows tries the program extensions after the name itself, folder by folder.
  EXPECT_EQ(run.standard_output, (first / "node").string() + "\r\n" + (second / "node").string() +
                                     "\r\n" + (second / "node.exe").string() + "\r\n" +
                                     (second / "node.cmd").string() + "\r\n");

  const auto none = run_tool(root, "where.exe", {"node"}, {{"PATH", plain.string()}});
  EXPECT_EQ(none.exit_code, 1u);
  EXPECT_EQ(none.standard_output, "");
  // No match exits 1, with where.exe's message on standard error and nothing on standard output.
  EXPECT_EQ(none.standard_error, "INFO: Could not find files for the given pattern(s).\r\n");

  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, {"/R", ".", "node"}, {"bin/node"}, {"no*e"}, {"node", "npm"}}) {
    EXPECT_EQ(run_tool(root, "where.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

TEST(Conhost, RunsTheProgramInItsPlace) {
  testing::WindowsRoot root;
  // "two words" stays one argument, and echo prints it after hello with single spaces.
  const auto run = run_tool(root, "conhost.exe", {"--headless", "/bin/echo", "hello", "two words"});
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  EXPECT_EQ(run.standard_output, "hello two words\n");
  // Refused: a missing --headless, --headless with no program, and a --width option.
  for (const std::vector<std::string>& form : {std::vector<std::string>{"/bin/echo", "x"},
                                               {"--headless"},
                                               {"--width", "80", "/bin/echo"}}) {
    EXPECT_EQ(run_tool(root, "conhost.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

TEST(Explorer, OpensTheAddressAsOneArgumentOfTheDesktopOpener) {
  testing::WindowsRoot root;
  testing::TempDir work;
  const auto opened = work.path() / "opened";
  // The fake gio writes each argument it gets on its own line, so the file shows exactly how
  // explorer.exe called it.
  write_program(work.path() / "bin" / "gio", "printf '%s\\n' \"$@\" > '" + opened.string() + "'");
  // The address carries shell quote and substitution characters; it must reach gio as one
  // unchanged argument, and no pwned file may appear.
  const std::string address = "https://example.test/a?b=1&c=$(touch${IFS}pwned)#'x'";
  const auto run = run_tool(root, "explorer.exe", {address},
                            {{"PATH", (work.path() / "bin").string() + ":/usr/bin:/bin"}});
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  EXPECT_EQ(read_file(opened), "open\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(root.root() / "pwned"));

  // Refused: no address, a file URL, a space in the address, an option, two addresses, and an
  // address with no host.
  for (const std::vector<std::string>& form : {std::vector<std::string>{},
                                               {"file:///etc/passwd"},
                                               {"https://a b"},
                                               {"--help"},
                                               {"https://a", "https://b"},
                                               {"https://"}}) {
    EXPECT_EQ(run_tool(root, "explorer.exe", form).exit_code, 99u) << nlohmann::json(form).dump();
  }
}

TEST(ToolsLog, RecordsEachCallWithNamedVariablesOnly) {
  testing::WindowsRoot root;
  testing::TempDir work;
  const auto log = work.path() / "tools.log";
  const std::vector<std::pair<std::string, std::string>> environment{
      {"PALVANE_TOOLS_LOG", log.string()},
      {"PALVANE_HOME", "/home/a/.palvane"},
      {"NO_COLOR", "1"},
      {"PALVANE_SECRET_FOR_TEST", "s3cret"}};
  run_tool(root, "tasklist.exe", {"/FI", "PID eq 1", "/FO", "CSV", "/NH"}, environment);
  run_tool(root, "where.exe", {"/bad"}, environment);

  std::istringstream lines(read_file(log));
  std::string line;
  std::vector<nlohmann::json> calls;
  while (std::getline(lines, line)) {
    calls.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["tool"], "tasklist.exe");
  EXPECT_EQ(calls[0]["arguments"], nlohmann::json({"/FI", "PID eq 1", "/FO", "CSV", "/NH"}));
  // folder records the working directory the tool ran in.
  EXPECT_EQ(calls[0]["folder"], std::filesystem::current_path().string());
  // The logged environment holds SystemRoot, set by the root, and the two named variables; neither
  // the log path variable nor the secret appears.
  EXPECT_EQ(calls[0]["environment"], nlohmann::json({{"SystemRoot", root.root().string()},
                                                     {"PALVANE_HOME", "/home/a/.palvane"},
                                                     {"NO_COLOR", "1"}}));
  EXPECT_EQ(calls[1]["tool"], "where.exe"); // refused calls are logged too
  EXPECT_EQ(read_file(log).find("s3cret"), std::string::npos);
}

TEST(StandIn, RefusesANameItDoesNotKnow) {
  testing::WindowsRoot root;
  const auto other = root.root() / "System32" / "format.exe";
  // A link to the same program as tar.exe, under an unknown name, shows that behaviour is picked
  // by name; the unknown name is refused with 99.
  std::filesystem::create_symlink(std::filesystem::read_symlink(root.tool("tar.exe")), other);
  platform::ChildCommand command;
  command.program = other;
  const auto run = platform::run_child(command).value();
  EXPECT_EQ(run.exit_code, 99u);
}

} // namespace
} // namespace palvane::tools_test
