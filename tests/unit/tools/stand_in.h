#pragma once

#include "platform/process.h"
#include "support/windows_root.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace palvane::tools_test {

// Runs a stand-in from the root the way the program starts tools.
inline platform::ChildRun
run_tool(const testing::WindowsRoot& root, std::string_view name,
         std::vector<std::string> arguments,
         std::vector<std::pair<std::string, std::string>> environment = {}) {
  platform::ChildCommand command;
  command.program = root.tool(name);
  command.arguments = std::move(arguments);
  command.added_environment = std::move(environment);
  command.time_limit = std::chrono::seconds(30);
  auto run = platform::run_child(command);
  if (!run) {
    ADD_FAILURE() << name << " did not start: " << run.error();
    return {};
  }
  return *run;
}

// The scheduled-task query the Companion sends, for the task "Palvane".
inline const std::string kServiceQuery =
    "$t = Get-ScheduledTask -TaskName 'Palvane' -TaskPath '\\' -ErrorAction SilentlyContinue; "
    "if ($t) { $a = $t.Actions[0]; [pscustomobject]@{ execute = $a.Execute; arguments = "
    "$a.Arguments } | ConvertTo-Json -Compress }";

inline platform::ChildRun query_service(const testing::WindowsRoot& root) {
  return run_tool(root, "powershell.exe",
                  {"-NoProfile", "-NonInteractive", "-Command", kServiceQuery});
}

// Waits for a condition, giving up after a while; for things that happen in other processes.
template <typename Condition> bool eventually(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

} // namespace palvane::tools_test
