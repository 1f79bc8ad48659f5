#pragma once

#include "shell/command.h"
#include "shell/task_runtime.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace palvane::shell {

// Answers the page exactly once; may be called from any thread.
using Responder = std::function<void(CommandResult)>;

struct CommandCall {
  std::string name;
  json::Value args;
  Responder respond;
};

// Routes one call by the exact bytes of its name. Returns false, without answering, when no
// command has that name; the shell then answers with command_not_found().
bool dispatch_command(std::span<const Command> table, TaskRuntime& runtime,
                      const CommandContext& context, CommandCall call);

// Runs one command found already: at once on this thread, or as a task of its own.
void run_command(const Command& command, TaskRuntime& runtime, const CommandContext& context,
                 CommandCall call);

std::string command_not_found(std::string_view name);

} // namespace palvane::shell
