#include "coreinstall/core_stop.h"

#include "coreinstall/child_process.h"
#include "coreinstall/core_pid_file.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/node_process.h"
#include "coreinstall/system_tool.h"
#include "platform/process_start_time.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace palvane::coreinstall {

namespace {

// Runs a Windows tool for its effect alone: whether it starts and what it says are ignored.
void run_tool(std::string_view tool, std::vector<std::string> arguments) {
  platform::ChildCommand command = no_window_command(system_tool_path(tool));
  command.arguments = std::move(arguments);
  [[maybe_unused]] const auto run = platform::run_child(command);
}

// A stale palvane.pid may name an id that the system has since given to another program.
bool is_core_process(const CorePidFile& pid_file, std::uint32_t pid) {
  const auto started = platform::process_start_time(pid);
  return started && pid_file.written && *started <= *pid_file.written && is_node_process(pid);
}

} // namespace

void stop_core(const CoreService& service, std::string_view base_address) {
  const CorePidFile pid_file = read_core_pid_file(service.script);
  run_tool("schtasks.exe", {"/End", "/TN", std::string(kServiceTaskName)});

  const auto still_core = [&](std::uint32_t pid) {
    return is_core_process(pid_file, pid);
  };
  const auto start = std::chrono::steady_clock::now();
  // Ending the task is not waited for as such: the API going quiet and its processes ending are.
  while (std::chrono::steady_clock::now() - start < kStopWindow) {
    if (!probe_core_version(base_address) && std::ranges::none_of(pid_file.pids, still_core)) {
      break;
    }
    std::this_thread::sleep_for(kStopInterval);
  }
  for (const std::uint32_t pid : pid_file.pids) {
    if (still_core(pid)) {
      run_tool("taskkill.exe", {"/PID", std::to_string(pid), "/T", "/F"});
    }
  }
}

} // namespace palvane::coreinstall
