#pragma once

#include "platform/process.h"
#include "windows_root.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::testing {

// The knobs of a fake Core release, its lib/behaviour.json (tests/fixtures/core/lib/behaviour.mjs
// says what each does).
struct ReleaseBehaviour {
  enum class ApiLine { Version, Current, Beside };

  std::string version = "1.4.0";
  // 0: a free port, found in palvane.pid. Tests use it so that they never collide.
  std::uint16_t port = 0;
  ApiLine api = ApiLine::Version;
  bool conhost = false;
  bool env_line = true;
  // The API in a session of its own: ending the task leaves it answering.
  bool api_detached = false;
  // How long the API goes on serving once its service has ended.
  std::chrono::milliseconds exit_delay{0};
};

// Lays the fake Core out in the folder as an unpacked release: lib/cli.mjs, lib/api.mjs and the
// modules they use, with lib/behaviour.json.
void make_fake_release(const std::filesystem::path& folder, const ReleaseBehaviour& behaviour);

// Writes an executable sh script standing in for node.exe: it answers `-p
// process.versions.modules` with the ABI and runs /usr/bin/node with everything else, with
// FAKE_NODE_EXE set to the script's path (which the fake CLI registers as the task's node).
void make_node_wrapper(const std::filesystem::path& file, std::string_view abi);

// The variants of the node.exe stand-in.
struct NodeWrapper {
  enum class AbiAnswer { printed, printed_with_exit_1, silent };

  std::string abi = "127";
  AbiAnswer answer = AbiAnswer::printed;
  // Each ABI query appends the wrapper's own path to this file as a line, when set.
  std::optional<std::filesystem::path> query_log;
};

// The wrapper's script for a node.exe that will lie at `self` (an absolute path).
std::string node_wrapper_script(const std::filesystem::path& self, const NodeWrapper& wrapper);
void make_node_wrapper(const std::filesystem::path& file, const NodeWrapper& wrapper);

// What makes a folder a source checkout of Core.
enum class CheckoutMark { GitFile, PackageFiles };

// A source checkout in the folder: a ".git" file, or package.json and packages/api/package.json.
// The fake Core lies in packages/api, its API line naming the api.mjs there whatever
// behaviour.api says. Answers the checkout's cli.mjs.
std::filesystem::path make_fake_checkout(const std::filesystem::path& folder, CheckoutMark mark,
                                         ReleaseBehaviour behaviour);

// The service script the fake CLI writes for a home.
std::filesystem::path fake_service_script(const std::filesystem::path& home);

// Runs `node cli --home home` with the arguments, waiting for it.
platform::ChildRun run_fake_cli(const std::filesystem::path& node, const std::filesystem::path& cli,
                                const std::filesystem::path& home,
                                const std::vector<std::string>& arguments);

// The fake CLI's install arguments: install --method windows-task --yes.
const std::vector<std::string>& fake_install_arguments();

// What the service script records in palvane.pid.
struct CorePids {
  int api = 0;
  int supervisor = 0;
  std::uint16_t port = 0;
};

// The task "Palvane" of a Windows root whose service script runs a home's fake Core. When it
// goes, it ends the task and makes sure that no process named by palvane.pid, now or when it was
// last read, still runs: they are killed, and the test fails, if they outlive the task.
class FakeCoreTask {
public:
  FakeCoreTask(const WindowsRoot& root, std::filesystem::path home);
  ~FakeCoreTask();
  FakeCoreTask(const FakeCoreTask&) = delete;
  FakeCoreTask& operator=(const FakeCoreTask&) = delete;

  // palvane.pid once the service has written it, that is once its API listens; throws when it
  // does not come.
  CorePids wait_for_pids() const;

private:
  std::optional<CorePids> read_pids() const;

  std::filesystem::path windows_root_;
  std::filesystem::path home_;
  // Kept for the end, since a test may remove the home with its palvane.pid.
  mutable std::vector<int> seen_pids_;
};

// A fake Core installed the way Core install leaves it: the release at home/lib/<version>,
// lib/current linking to it, its CLI run from there with the node; throws when the CLI fails.
class FakeCoreInstall {
public:
  FakeCoreInstall(const WindowsRoot& root, const std::filesystem::path& home,
                  const ReleaseBehaviour& behaviour,
                  const std::filesystem::path& node = "/usr/bin/node");

  const FakeCoreTask& task() const { return task_; }
  std::filesystem::path release() const { return release_; }

private:
  FakeCoreTask task_;
  std::filesystem::path release_;
};

} // namespace palvane::testing
