/*
 * Tests the fake Core release used by other tests, with Windows tools provided by a
 * testing::WindowsRoot. FakeCoreInstall writes a home folder and a service script, registers a
 * scheduled task named Palvane and starts it. The task runs a supervisor and a separate API
 * process, which answers /health on a free port with the release's version. Other tests drive the
 * fake CLI directly, checking what it refuses, how detached and attached API processes end with
 * their task, and that a wrapper around node reports a chosen module ABI.
 */
#include "platform/linux/process_tree.h"
#include "stand_in.h"
#include "support/fake_core_release.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <csignal>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace palvane::tools_test {
namespace {

using testing::ReleaseBehaviour;

using ::palvane::testing::read_file;

// Matches whole lines only, so a longer line containing the text does not count; getline strips
// the newline but would leave a carriage return in place.
bool has_line(const std::string& text, const std::string& line) {
  std::istringstream lines(text);
  for (std::string each; std::getline(lines, each);) {
    if (each == line) {
      return true;
    }
  }
  return false;
}

std::string api_line(const std::filesystem::path& module) {
  // Dumping the path as JSON gives a quoted, escaped string that is also a valid JavaScript
  // literal, the form the tests expect in the service script.
  return "const API = " + nlohmann::json(module.string()).dump() + ";";
}

// The version the fake Core reports on /health at the port, or nothing when nothing answers.
std::optional<std::string> health_version(std::uint16_t port) {
  httplib::Client client("127.0.0.1", port);
  const auto reply = client.Get("/health");
  if (!reply || reply->status != 200) {
    return std::nullopt;
  }
  // at throws when the body lacks a version field, failing the test rather than returning nothing.
  return nlohmann::json::parse(reply->body).at("version").get<std::string>();
}

bool is_node_process(const testing::WindowsRoot& root, int pid) {
  const auto run =
      run_tool(root, "tasklist.exe", {"/FI", "PID eq " + std::to_string(pid), "/FO", "CSV", "/NH"});
  // tasklist prints the quoted image name as the first CSV field, so a node process's line starts
  // with "node.exe".
  return run.standard_output.starts_with("\"node.exe\"");
}

TEST(FakeCoreRelease, InstallsAndStartsTheServiceAsEachKnobSays) {
  struct Case {
    const char* name;
    ReleaseBehaviour behaviour;
  };
  const Case cases[] = {
      {"plain", {.version = "1.2.0"}},
      {"conhost, current, no ENV line",
       {.version = "2.0.0-beta.1",
        .api = ReleaseBehaviour::ApiLine::Current,
        .conhost = true,
        .env_line = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WindowsRoot root;
    testing::TempDir profile;
    // Node refuses to load modules from a path holding a backslash, which a Windows path only
    // has as its separator; a space and a letter beyond ASCII stay.
    const auto home = profile.path() / "Core home é" / ".palvane";
    const auto node = profile.path() / "node js" / "node.exe";
    // The wrapper answers 127 when asked for node's module ABI and hands everything else to node,
    // as the NodeWrapper test checks.
    testing::make_node_wrapper(node, "127");
    int api_pid = 0;
    int supervisor_pid = 0;
    {
      // The install lives only in this block; its end must stop both service processes, which is
      // checked after the block.
      const testing::FakeCoreInstall core(root, home, c.behaviour, node);
      for (const char* file :
           {"config.toml", "install.json", "logs/palvane.log", "service/palvane-service.mjs"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(home / file)) << file;
      }
      const auto script = testing::fake_service_script(home);
      const std::string text = read_file(script);
      // With the Current API line the script imports from lib/current; otherwise it imports from
      // the folder named after the version.
      const auto api =
          home / "lib" /
          (c.behaviour.api == ReleaseBehaviour::ApiLine::Current ? "current"
                                                                 : c.behaviour.version) /
          "lib" / "api.mjs";
      EXPECT_TRUE(has_line(text, api_line(api))) << text;
      const std::string env_line = "const ENV = { ...process.env, ...{\"PALVANE_HOME\":" +
                                   nlohmann::json(home.string()).dump() + "} };";
      EXPECT_EQ(has_line(text, env_line), c.behaviour.env_line) << text;
      // Without the ENV line, no other ENV assignment may appear either.
      EXPECT_EQ(text.find("const ENV = ") != std::string::npos, c.behaviour.env_line);

      const auto task = nlohmann::json::parse(query_service(root).standard_output);
      const std::string run = "\"" + node.string() + "\" \"" + script.string() + "\"";
      // With conhost, the task runs conhost.exe --headless followed by the quoted node and script;
      // otherwise node is the program and the script its one argument.
      if (c.behaviour.conhost) {
        EXPECT_EQ(task["execute"], "\"" + root.tool("conhost.exe").string() + "\"");
        EXPECT_EQ(task["arguments"], "--headless " + run);
      } else {
        EXPECT_EQ(task["execute"], "\"" + node.string() + "\"");
        EXPECT_EQ(task["arguments"], "\"" + script.string() + "\"");
      }

      // wait_for_pids gives the API and supervisor PIDs and the port the API answers on.
      const testing::CorePids pids = core.task().wait_for_pids();
      EXPECT_NE(pids.port, 7437) << "tests take a free port";
      EXPECT_EQ(health_version(pids.port), c.behaviour.version);
      EXPECT_NE(pids.api, pids.supervisor);
      EXPECT_TRUE(is_node_process(root, pids.api));
      EXPECT_TRUE(is_node_process(root, pids.supervisor));
      const auto status =
          run_tool(root, "schtasks.exe", {"/Query", "/TN", "Palvane", "/FO", "CSV", "/NH"});
      // schtasks lists the task with N/A as its next run time and Running as its status.
      EXPECT_EQ(status.standard_output, "\"\\Palvane\",\"N/A\",\"Running\"\r\n");
      api_pid = pids.api;
      supervisor_pid = pids.supervisor;
    }
    EXPECT_FALSE(platform::process_is_running(api_pid));
    EXPECT_FALSE(platform::process_is_running(supervisor_pid));
  }
}

TEST(FakeCoreRelease, ApiEndsWithItsService) {
  testing::WindowsRoot root;
  testing::TempDir profile;
  const testing::FakeCoreInstall core(root, profile.path() / ".palvane", {});
  const testing::CorePids pids = core.task().wait_for_pids();
  // Only the supervisor dies, as when it crashes: its API must not stay behind on the port.
  ASSERT_EQ(kill(pids.supervisor, SIGKILL), 0);
  // eventually retries the check for a while instead of demanding that the API be gone at once.
  EXPECT_TRUE(eventually([&] { return !platform::process_is_running(pids.api); }));
}

TEST(FakeCoreRelease, DetachedApiOutlivesTheEndOfItsTask) {
  struct Case {
    const char* name;
    bool detached;
  };
  for (const Case c : {Case{"detached", true}, Case{"in the task's session", false}}) {
    SCOPED_TRACE(c.name);
    testing::WindowsRoot root;
    testing::TempDir profile;
    const testing::FakeCoreInstall core(
        root, profile.path() / ".palvane",
        {.api_detached = c.detached, .exit_delay = std::chrono::minutes(1)});
    const testing::CorePids pids = core.task().wait_for_pids();
    // Ending the task through schtasks must stop the supervisor in both cases.
    ASSERT_EQ(run_tool(root, "schtasks.exe", {"/End", "/TN", "Palvane"}).exit_code, 0u);
    EXPECT_FALSE(platform::process_is_running(pids.supervisor));
    if (c.detached) {
      // Its exit delay keeps it serving long after its service has gone.
      EXPECT_EQ(health_version(pids.port), "1.4.0");
      EXPECT_TRUE(is_node_process(root, pids.api));
      // Killed by hand, since its one-minute delay would outlast the test.
      EXPECT_EQ(kill(pids.api, SIGKILL), 0);
    }
    // In the task's session the API ends with the task; when detached, it ends by the kill above.
    EXPECT_TRUE(eventually([&] { return !platform::process_is_running(pids.api); }));
  }
}

TEST(FakeCoreRelease, DetachedApiEndsOnceItsExitDelayHasPassed) {
  testing::WindowsRoot root;
  testing::TempDir profile;
  const testing::FakeCoreInstall core(
      root, profile.path() / ".palvane",
      {.api_detached = true, .exit_delay = std::chrono::milliseconds(300)});
  const testing::CorePids pids = core.task().wait_for_pids();
  ASSERT_EQ(run_tool(root, "schtasks.exe", {"/End", "/TN", "Palvane"}).exit_code, 0u);
  EXPECT_TRUE(eventually([&] { return !platform::process_is_running(pids.api); }));
}

TEST(FakeCoreRelease, RunsFromACheckoutOfEitherMark) {
  for (const auto mark : {testing::CheckoutMark::GitFile, testing::CheckoutMark::PackageFiles}) {
    SCOPED_TRACE(mark == testing::CheckoutMark::GitFile ? ".git file" : "package files");
    testing::WindowsRoot root;
    testing::TempDir dir;
    const auto checkout = dir.path() / "src" / "core";
    const auto home = dir.path() / ".palvane";
    // The checkout holds either a .git file or the package.json files, as the checks below
    // confirm, and make_fake_checkout returns the path of its CLI.
    const auto cli = testing::make_fake_checkout(checkout, mark, {.version = "1.5.0"});
    const bool git = mark == testing::CheckoutMark::GitFile;
    EXPECT_EQ(std::filesystem::is_regular_file(checkout / ".git"), git);
    EXPECT_EQ(std::filesystem::is_regular_file(checkout / "package.json"), !git);
    EXPECT_EQ(std::filesystem::is_regular_file(checkout / "packages" / "api" / "package.json"),
              !git);

    const testing::FakeCoreTask task(root, home);
    const auto run =
        testing::run_fake_cli("/usr/bin/node", cli, home, testing::fake_install_arguments());
    ASSERT_EQ(run.exit_code, 0u) << run.standard_error;
    EXPECT_TRUE(has_line(read_file(testing::fake_service_script(home)),
                         api_line(checkout / "packages" / "api" / "lib" / "api.mjs")));
    // The task then serves the checkout's version.
    EXPECT_EQ(health_version(task.wait_for_pids().port), "1.5.0");
  }
}

TEST(FakeCoreRelease, CliRefusesBadArgumentsAndRegistersNothing) {
  testing::WindowsRoot root;
  testing::TempDir dir;
  const auto release = dir.path() / "release";
  testing::make_fake_release(release, {});
  const auto home = dir.path() / "home";
  // Every one of these forms, including a full uninstall line, must exit with code 2 and a message
  // starting with "palvane: ".
  const std::vector<std::vector<std::string>> forms{
      {},
      {"install"},
      {"install", "--method", "service", "--yes"},
      {"install", "--method", "windows-task"},
      {"install", "--method", "windows-task", "--yes", "--force"},
      {"uninstall"},
      {"uninstall", "--method", "windows-task", "--yes"},
      {"install", "now", "--method", "windows-task", "--yes"},
  };
  for (const auto& form : forms) {
    const auto run =
        testing::run_fake_cli("/usr/bin/node", release / "lib" / "cli.mjs", home, form);
    EXPECT_EQ(run.exit_code, 2u) << nlohmann::json(form).dump();
    EXPECT_TRUE(run.standard_error.starts_with("palvane: ")) << run.standard_error;
  }
  // A release that is not where its API line says (home/lib/<its folder>) is no install either.
  const auto misplaced = testing::run_fake_cli("/usr/bin/node", release / "lib" / "cli.mjs", home,
                                               testing::fake_install_arguments());
  // A well-formed install of a misplaced release fails with code 1, apart from the usage code 2,
  // and names the missing API path.
  EXPECT_EQ(misplaced.exit_code, 1u);
  EXPECT_NE(misplaced.standard_error.find("home/lib/release/lib/api.mjs does not exist"),
            std::string::npos)
      << misplaced.standard_error;
  // Neither kind of failure may leave a registered task or a service script behind.
  EXPECT_EQ(query_service(root).standard_output, "");
  EXPECT_FALSE(std::filesystem::exists(testing::fake_service_script(home)));
}

TEST(NodeWrapper, AnswersItsAbiAndRunsNodeForTheRest) {
  testing::TempDir dir;
  // An apostrophe and a space in the path check that the wrapper still works from an awkward
  // location.
  const auto node = dir.path() / "it's node" / "node.exe";
  testing::make_node_wrapper(node, "127");
  const auto run = [&](std::vector<std::string> arguments) {
    platform::ChildCommand command;
    command.program = node;
    command.arguments = std::move(arguments);
    return platform::run_child(command).value();
  };
  const auto abi = run({"-p", "process.versions.modules"});
  EXPECT_EQ(abi.exit_code, 0u);
  EXPECT_EQ(abi.standard_output, "127\n");
  const auto other = run({"-p", "process.env.FAKE_NODE_EXE + '|' + process.execPath"});
  EXPECT_EQ(other.exit_code, 0u) << other.standard_error;
  // FAKE_NODE_EXE carries the wrapper's path while process.execPath is the real node, showing that
  // the rest runs under node itself.
  EXPECT_EQ(other.standard_output, node.string() + "|/usr/bin/node\n");
}

} // namespace
} // namespace palvane::tools_test
