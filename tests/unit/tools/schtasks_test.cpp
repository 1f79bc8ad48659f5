/*
 * Drives the schtasks.exe and powershell.exe tools under a test Windows root through a task's
 * whole life and checks their exact console text, exit codes and the files they leave behind. The
 * create helper builds the one /Create form the tools accept. recorded_pid reads the JSON task
 * file that schtasks keeps under System32/Tasks to see which process a run started. Each tool runs
 * as a child process through run_tool, queries go through the PowerShell query text, and
 * eventually polls wherever another process has to act first.
 */
#include "platform/linux/process_tree.h"
#include "platform/windows_command_line.h"
#include "stand_in.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace palvane::tools_test {
namespace {

using ::palvane::testing::read_file;

// Builds an on-logon, limited-rights /Create; force adds /F so a task of the same name is
// replaced, and leaving it off lets a test see the refusal.
platform::ChildRun create(const testing::WindowsRoot& root, const std::string& name,
                          const std::string& action, bool force = true) {
  std::vector<std::string> arguments{"/Create", "/TN",     name,  "/TR",    action,
                                     "/SC",     "ONLOGON", "/RL", "LIMITED"};
  if (force) {
    arguments.push_back("/F");
  }
  return run_tool(root, "schtasks.exe", arguments);
}

// The task file is named in lower case even though the task is created with a capitalised name.
pid_t recorded_pid(const testing::WindowsRoot& root) {
  const auto task =
      nlohmann::json::parse(read_file(root.root() / "System32" / "Tasks" / "palvane"));
  // 0 means the task file holds no "instance" object, so no run has been recorded.
  return task.contains("instance") ? task["instance"]["pid"].get<pid_t>() : 0;
}

TEST(Schtasks, CreatesQueriesRunsEndsAndDeletesATask) {
  testing::WindowsRoot root;
  testing::TempDir work;
  // The directory name has a space, so the script path must come through the Windows quoting
  // intact.
  const auto script = work.path() / "service dir" / "svc.mjs";
  const auto report = work.path() / "started.json";
  std::filesystem::create_directories(script.parent_path());
  // The script records its arguments after the report path, its pid and its working directory,
  // prints one line for the log, and the interval keeps it alive so /End has something to stop.
  std::ofstream(script)
      << "import {writeFileSync} from 'node:fs';\n"
         "writeFileSync(process.argv[2], JSON.stringify({argv: process.argv.slice(3),"
         " pid: process.pid, cwd: process.cwd()}));\n"
         "console.log('service up');\n"
         "setInterval(() => {}, 1000);\n";
  // The action as Core's installer writes it: node inside a console host, quoted by the usual
  // Windows rules, with arguments that test the quoting both ways.
  const std::vector<std::string> action_arguments{
      "--headless", "/usr/bin/node", script.string(), report.string(),
      "two words",  "say \"hi\"",    "trailing\\",    ""};
  // value() takes the quoted command line as given and does not handle a quoting failure.
  const std::string action =
      platform::windows_command_line(root.tool("conhost.exe").string(), action_arguments).value();

  // Every message the tool prints ends in CRLF, as the Windows tool's do.
  const auto created = create(root, "Palvane", action);
  EXPECT_EQ(created.exit_code, 0u) << created.standard_error;
  EXPECT_EQ(created.standard_output,
            "SUCCESS: The scheduled task \"Palvane\" has successfully been created.\r\n");

  const auto queried = query_service(root);
  EXPECT_EQ(queried.exit_code, 0u) << queried.standard_error;
  ASSERT_TRUE(queried.standard_output.ends_with("\r\n"));
  const auto found = nlohmann::json::parse(queried.standard_output);
  // The program part is the quoted conhost path, quotes included.
  EXPECT_EQ(found["execute"], "\"" + root.tool("conhost.exe").string() + "\"");
  // The arguments are everything after the first closing quote and space; for "C:\x\conhost.exe"
  // --headless ... this is the text from --headless on.
  EXPECT_EQ(found["arguments"], action.substr(action.find("\" ") + 2));

  const auto ran = run_tool(root, "schtasks.exe", {"/Run", "/TN", "Palvane"});
  EXPECT_EQ(ran.exit_code, 0u) << ran.standard_error;
  EXPECT_EQ(ran.standard_output, "SUCCESS: Attempted to run the scheduled task \"Palvane\".\r\n");
  // The report is written by the started process, so wait until it has content.
  ASSERT_TRUE(eventually([&] { return !read_file(report).empty(); }));
  const auto started = nlohmann::json::parse(read_file(report));
  // slice(3) drops node, the script and the report path, so only the quoting test arguments
  // remain, including the empty one and the trailing backslash.
  EXPECT_EQ(started["argv"], nlohmann::json({"two words", "say \"hi\"", "trailing\\", ""}));
  // The task starts in System32 under the root, not in the test's working directory.
  EXPECT_EQ(started["cwd"], (root.root() / "System32").string());
  const pid_t pid = started["pid"].get<pid_t>();
  // The pid the tool records is the node process's own pid.
  EXPECT_EQ(recorded_pid(root), pid);
  // A session id equal to the pid means the task leads its own session.
  EXPECT_EQ(getsid(pid), pid) << "the task runs as its own session";
  const auto log = root.root() / "System32" / "LogFiles" / "Tasks" / "palvane.log";
  // The task's standard output is appended to LogFiles/Tasks/palvane.log.
  EXPECT_TRUE(eventually([&] { return read_file(log).find("service up\n") != std::string::npos; }));

  const auto status =
      run_tool(root, "schtasks.exe", {"/Query", "/TN", "Palvane", "/FO", "CSV", "/NH"});
  // CSV without a header row: the name with a leading backslash, N/A for the next run time, and
  // the status.
  EXPECT_EQ(status.standard_output, "\"\\Palvane\",\"N/A\",\"Running\"\r\n");

  // A second /Run while the task runs starts nothing new.
  EXPECT_EQ(run_tool(root, "schtasks.exe", {"/Run", "/TN", "Palvane"}).exit_code, 0u);
  // An unchanged recorded pid shows that no second process was started.
  EXPECT_EQ(recorded_pid(root), pid);

  const auto ended = run_tool(root, "schtasks.exe", {"/End", "/TN", "Palvane"});
  EXPECT_EQ(ended.exit_code, 0u) << ended.standard_error;
  EXPECT_EQ(ended.standard_output,
            "SUCCESS: The scheduled task \"Palvane\" has been terminated successfully.\r\n");
  // /End can return before the process has exited, so poll for it.
  EXPECT_TRUE(eventually([&] { return !platform::process_is_running(pid); }));
  // A leading backslash names the task in the root folder and is accepted. Without /FO the tool
  // prints an aligned table, and the status is back to Ready.
  const auto table = run_tool(root, "schtasks.exe", {"/Query", "/TN", "\\Palvane"});
  EXPECT_NE(table.standard_output.find(
                "Palvane                                  N/A                    Ready"),
            std::string::npos)
      << table.standard_output;

  const auto deleted = run_tool(root, "schtasks.exe", {"/Delete", "/TN", "Palvane", "/F"});
  EXPECT_EQ(deleted.exit_code, 0u) << deleted.standard_error;
  EXPECT_EQ(deleted.standard_output,
            "SUCCESS: The scheduled task \"Palvane\" was successfully deleted.\r\n");
  // The PowerShell query prints nothing and succeeds when the task is gone, unlike schtasks /Query
  // on the next lines, which fails.
  const auto gone = query_service(root);
  EXPECT_EQ(gone.exit_code, 0u);
  EXPECT_EQ(gone.standard_output, "");
  const auto missing = run_tool(root, "schtasks.exe", {"/Query", "/TN", "Palvane"});
  EXPECT_EQ(missing.exit_code, 1u);
  EXPECT_EQ(missing.standard_error, "ERROR: The system cannot find the file specified.\r\n");
}

TEST(Schtasks, KeepsAnExistingTaskWithoutForce) {
  testing::WindowsRoot root;
  ASSERT_EQ(create(root, "Palvane", "/usr/bin/node first.mjs").exit_code, 0u);
  // Task names match without regard to case, so the lower-case name collides with the task just
  // created.
  const auto again = create(root, "palvane", "/usr/bin/node second.mjs", false);
  EXPECT_EQ(again.exit_code, 1u);
  EXPECT_EQ(again.standard_error, "ERROR: Cannot create a file when that file already exists.\r\n");
  const auto found = nlohmann::json::parse(query_service(root).standard_output);
  // The first action is kept and split at its first space into program and arguments.
  EXPECT_EQ(found["execute"], "/usr/bin/node");
  EXPECT_EQ(found["arguments"], "first.mjs");
}

TEST(Schtasks, AnswersTheUsualErrorsForMissingTasks) {
  testing::WindowsRoot root;
  // /Run, /End and /Query on a missing task each fail with exit code 1 and the same message.
  for (const char* verb : {"/Run", "/End", "/Query"}) {
    const auto run = run_tool(root, "schtasks.exe", {verb, "/TN", "Palvane"});
    EXPECT_EQ(run.exit_code, 1u) << verb;
    EXPECT_EQ(run.standard_error, "ERROR: The system cannot find the file specified.\r\n") << verb;
  }
  // /Delete is checked for its exit code alone.
  EXPECT_EQ(run_tool(root, "schtasks.exe", {"/Delete", "/TN", "Palvane", "/F"}).exit_code, 1u);
}

TEST(Schtasks, RefusesOtherArgumentForms) {
  testing::WindowsRoot root;
  // Each form falls outside the accepted grammar: no verb, an unknown verb, another schedule, no
  // schedule, an extra /RU, /Delete without /F, /Query without /TN, LIST format, a task in a
  // folder, a repeated /TN, and /TN without a value.
  const std::vector<std::vector<std::string>> forms{
      {},
      {"/Change", "/TN", "Palvane"},
      {"/Create", "/TN", "Palvane", "/TR", "x.exe", "/SC", "DAILY"},
      {"/Create", "/TN", "Palvane", "/TR", "x.exe"},
      {"/Create", "/TN", "Palvane", "/TR", "x.exe", "/SC", "ONLOGON", "/RU", "SYSTEM"},
      {"/Delete", "/TN", "Palvane"},
      {"/Query"},
      {"/Query", "/TN", "Palvane", "/FO", "LIST", "/NH"},
      {"/Run", "/TN", "Folder\\Palvane"},
      {"/Run", "/TN", "Palvane", "/TN", "Palvane"},
      {"/End", "/TN"},
  };
  for (const auto& form : forms) {
    const auto run = run_tool(root, "schtasks.exe", form);
    // Exit code 99 marks a refused form, distinct from the 1 for a missing task; the form is
    // dumped as JSON so a failure names it.
    EXPECT_EQ(run.exit_code, 99u) << nlohmann::json(form).dump();
    EXPECT_NE(run.standard_error.find("refuses"), std::string::npos);
  }
}

TEST(Powershell, AnswersNothingWithoutTheTask) {
  testing::WindowsRoot root;
  const auto run = query_service(root);
  EXPECT_EQ(run.exit_code, 0u) << run.standard_error;
  EXPECT_EQ(run.standard_output, "");
}

TEST(Powershell, WritesJsonAsWindowsPowerShellDoes) {
  testing::WindowsRoot root;
  // An action that is only a quoted path keeps its quotes as the program, and its arguments come
  // out as JSON null.
  ASSERT_EQ(create(root, "Palvane", "\"/opt/node js/node\"").exit_code, 0u);
  auto run = query_service(root);
  EXPECT_EQ(run.standard_output,
            "{\"execute\":\"\\\"/opt/node js/node\\\"\",\"arguments\":null}\r\n");

  ASSERT_EQ(create(root, "Palvane", "node 'a' <b> & c").exit_code, 0u);
  run = query_service(root);
  EXPECT_NE(run.standard_output.find("\\u0027a\\u0027 \\u003cb\\u003e \\u0026 c"),
            std::string::npos)
      << run.standard_output;
  EXPECT_EQ(nlohmann::json::parse(run.standard_output)["arguments"], "'a' <b> & c");
}

TEST(Powershell, RefusesEverythingButTheTaskQuery) {
  testing::WindowsRoot root;
  // Only the exact query text is accepted. Refused here are another command, a missing
  // -NonInteractive, an appended second command, and a task name holding a stray quote.
  const std::vector<std::vector<std::string>> forms{
      {"-NoProfile", "-NonInteractive", "-Command", "Get-Process"},
      {"-NoProfile", "-Command", kServiceQuery},
      {"-NoProfile", "-NonInteractive", "-Command", kServiceQuery + "; Remove-Item C:\\"},
      {"-NoProfile", "-NonInteractive", "-Command",
       "$t = Get-ScheduledTask -TaskName 'a'b' -TaskPath '\\' -ErrorAction SilentlyContinue; if "
       "($t) { "
       "$a = $t.Actions[0]; [pscustomobject]@{ execute = $a.Execute; arguments = $a.Arguments } | "
       "ConvertTo-Json -Compress }"},
  };
  for (const auto& form : forms) {
    EXPECT_EQ(run_tool(root, "powershell.exe", form).exit_code, 99u) << form.back();
  }
}

} // namespace
} // namespace palvane::tools_test
