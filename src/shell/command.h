#pragma once

#include "shell/app_handle.h"
#include "shell/arguments.h"
#include "shell/window.h"

#include "json/strict_json.h"
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::shell {

// A command's answer: its value, or the sentence the page shows.
using CommandResult = std::expected<json::Value, std::string>;

// What the shell supplies beside the JSON arguments.
struct CommandContext {
  AppHandle& app;
  // The window of the page that made the call; none for a headless caller such as palvane-invoke.
  Window* window = nullptr;
};

enum class RunsOn {
  main_thread, // inside the dispatch call, blocking the event loop while it runs
  task,        // as a task of its own on the shared task runtime
};

struct Command {
  std::string_view name;
  RunsOn runs_on;
  std::vector<ArgSpec> args;
  std::function<CommandResult(const Arguments&, const CommandContext&)> body;
};

} // namespace palvane::shell
