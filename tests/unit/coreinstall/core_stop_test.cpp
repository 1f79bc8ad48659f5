/*
 * Checks stop_core against a fake Core installed as a scheduled task. Each test starts a Core
 * whose API and supervisor behave as a ReleaseBehaviour says, then calls stop_core with the task's
 * CoreService and the API address. It then reads back which schtasks.exe and taskkill.exe calls
 * were logged and which processes still run. RunningCore builds its ToolsLog last, so only the
 * calls made after the install are read. The timings tell apart a stop that returned at once, one
 * that waited out kStopWindow, and one that killed what remained.
 */
#include "core_files.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/core_service.h"
#include "coreinstall/core_stop.h"
#include "platform/linux/process_tree.h"
#include "support/fake_core_release.h"
#include "support/loopback_server.h"
#include "support/piped_child.h"
#include "support/scoped_env.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace palvane::coreinstall {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// The stand-ins append each call to this file while it lives.
class ToolsLog {
public:
  // dir_ is declared before file_ and env_, so it already exists when file_ is built from its
  // path, and env_ is set only once that path is known.
  ToolsLog() : file_(dir_.path() / "tools.log"), env_("PALVANE_TOOLS_LOG", file_.string()) {}

  // Each call of the named tools, in order, as the tool's name and its arguments.
  std::vector<std::string> calls_of(std::initializer_list<std::string_view> tools) const {
    std::vector<std::string> calls;
    std::ifstream lines(file_);
    // Each line is one JSON object with a "tool" string and an "arguments" array; a line that is
    // not such JSON throws from parse or at().
    for (std::string line; std::getline(lines, line);) {
      const auto call = nlohmann::json::parse(line);
      const std::string tool = call.at("tool");
      if (std::ranges::find(tools, tool) == tools.end()) {
        continue;
      }
      // For example {"tool":"taskkill.exe","arguments":["/PID","42","/T","/F"]} becomes
      // "taskkill.exe /PID 42 /T /F", the form taskkill() builds.
      std::string text = tool;
      for (const std::string argument : call.at("arguments")) {
        text += " " + argument;
      }
      calls.push_back(text);
    }
    return calls;
  }

private:
  palvane::testing::TempDir dir_;
  std::filesystem::path file_;
  palvane::testing::ScopedEnv env_;
};

const std::string kEnd = "schtasks.exe /End /TN Palvane";

std::string taskkill(std::uint32_t pid) {
  return "taskkill.exe /PID " + std::to_string(pid) + " /T /F";
}

std::string address_of(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

bool running(int pid) {
  return platform::process_is_running(pid);
}

// A killed process takes a moment to end after taskkill has returned.
bool ends(int pid) {
  // Polls every 20 ms and gives up after 10 s, so a process that never ends fails the test instead
  // of hanging it.
  const auto give_up = steady_clock::now() + 10s;
  while (running(pid)) {
    if (steady_clock::now() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A fake Core installed as its task and answering, with the stand-ins' log begun after the
// install.
struct RunningCore {
  // pids waits until the task's processes have reported their pids, so every test begins with Core
  // answering; log is declared last and so starts after all of this.
  explicit RunningCore(const palvane::testing::ReleaseBehaviour& behaviour)
      : core(root, profile.path() / ".palvane", behaviour), pids(core.task().wait_for_pids()) {}

  CoreService service() const {
    const auto service = read_core_service();
    // read_core_service can fail with an error text or succeed with no task; the message tells
    // which, and a default CoreService is returned so the test goes on to report its other
    // failures.
    EXPECT_TRUE(service && *service) << (service ? "no task" : service.error());
    return service && *service ? **service : CoreService{};
  }

  palvane::testing::WindowsRoot root;
  palvane::testing::TempDir profile;
  palvane::testing::FakeCoreInstall core;
  palvane::testing::CorePids pids;
  ToolsLog log;
};

TEST(StopCore, KillsAnApiThatOutlivesItsTaskOnceTheWindowHasPassed) {
  // A detached API with a 60 s exit delay outlives the task well beyond the window, so stop_core
  // has to kill it.
  RunningCore core({.api_detached = true, .exit_delay = 60s});
  const std::string address = address_of(core.pids.port);
  ASSERT_EQ(probe_core_version(address), "1.4.0");

  const auto started = steady_clock::now();
  stop_core(core.service(), address);
  const auto took = steady_clock::now() - started;

  EXPECT_GE(took, kStopWindow) << "Core was watched for the whole window";
  // 30 s bounds the wait far below the API's 60 s delay, showing the kill came from stop_core and
  // not from the API ending by itself.
  EXPECT_LT(took, 30s);
  // The supervisor ended with the task; only the API was still a node.exe to kill.
  EXPECT_EQ(core.log.calls_of({"schtasks.exe", "taskkill.exe"}),
            (std::vector<std::string>{kEnd, taskkill(core.pids.api)}));
  EXPECT_TRUE(ends(core.pids.api));
  EXPECT_FALSE(running(core.pids.supervisor));
  EXPECT_EQ(probe_core_version(address), std::nullopt);
}

TEST(StopCore, WaitsForAnApiThatEndsSlowlyAndKillsNothing) {
  // An API that ends 1500 ms after the task still ends inside kStopWindow, so the watch sees it go
  // and no kill is logged.
  RunningCore core({.api_detached = true, .exit_delay = 1500ms});
  const std::string address = address_of(core.pids.port);

  stop_core(core.service(), address);

  // Had it not waited, the API would still have been a node.exe and been killed.
  EXPECT_EQ(core.log.calls_of({"schtasks.exe", "taskkill.exe"}), std::vector<std::string>{kEnd});
  EXPECT_FALSE(running(core.pids.api));
  EXPECT_EQ(probe_core_version(address), std::nullopt);
}

TEST(StopCore, LeavesAtOnceWhenCoreEndsWithItsTask) {
  RunningCore core({});
  const auto started = steady_clock::now();
  stop_core(core.service(), address_of(core.pids.port));

  EXPECT_LT(steady_clock::now() - started, 5s) << "no waiting for a Core that is gone";
  EXPECT_EQ(core.log.calls_of({"schtasks.exe", "taskkill.exe"}), std::vector<std::string>{kEnd});
  EXPECT_FALSE(running(core.pids.api));
  EXPECT_FALSE(running(core.pids.supervisor));
}

TEST(StopCore, LeavesANodeProcessAloneThatStartedAfterThePidFileWasWritten) {
  struct Case {
    const char* name;
    bool file_older_than_process;
  };
  // The pid file's time against the node process's start decides ownership: a file dated a minute
  // earlier cannot name a process started later, so that process is left running and nothing is
  // waited for; a file written after the process started is taken as Core's, and its pid is killed
  // once the window passes.
  for (const Case c : {Case{"older file", true}, Case{"newer file", false}}) {
    SCOPED_TRACE(c.name);
    const palvane::testing::WindowsRoot root;
    const palvane::testing::TempDir profile;
    const ToolsLog log;
    palvane::testing::PipedChild stranger(
        {"node", "-e", "console.log(process.pid); process.stdin.resume();"});
    // The child prints its own pid and then blocks reading stdin, so it keeps running while the
    // test watches it.
    const auto pid = static_cast<std::uint32_t>(std::stoul(stranger.read_line()));
    // No task, nothing answering: only the pid file names a process.
    const auto script = profile.path() / ".palvane" / "service" / "palvane-service.mjs";
    const auto pid_file = script.parent_path() / "palvane.pid";
    coreinstall::testing::write_file(pid_file, R"({"api":)" + std::to_string(pid) + "}");
    if (c.file_older_than_process) {
      std::filesystem::last_write_time(pid_file, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::minutes(1));
    }
    const CoreService service{"/usr/bin/node", script, script.parent_path() / "api.mjs",
                              profile.path() / ".palvane"};

    const auto started = steady_clock::now();
    stop_core(service, address_of(palvane::testing::closed_loopback_port()));
    const auto took = steady_clock::now() - started;

    if (c.file_older_than_process) {
      EXPECT_LT(took, kStopWindow) << "a process that is not Core's holds nothing up";
      EXPECT_EQ(log.calls_of({"schtasks.exe", "taskkill.exe"}), std::vector<std::string>{kEnd});
      EXPECT_TRUE(running(static_cast<int>(pid)));
    } else {
      EXPECT_GE(took, kStopWindow);
      EXPECT_EQ(log.calls_of({"schtasks.exe", "taskkill.exe"}),
                (std::vector<std::string>{kEnd, taskkill(pid)}));
      EXPECT_TRUE(ends(static_cast<int>(pid)));
    }
  }
}

} // namespace
} // namespace palvane::coreinstall
