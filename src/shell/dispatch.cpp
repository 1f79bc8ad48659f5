#include "shell/dispatch.h"

#include <algorithm>
#include <fmt/format.h>

namespace palvane::shell {

bool dispatch_command(std::span<const Command> table, TaskRuntime& runtime,
                      const CommandContext& context, CommandCall call) {
  const auto found = std::ranges::find(table, std::string_view(call.name), &Command::name);
  if (found == table.end()) {
    return false;
  }
  run_command(*found, runtime, context, std::move(call));
  return true;
}

void run_command(const Command& command, TaskRuntime& runtime, const CommandContext& context,
                 CommandCall call) {
  if (command.runs_on == RunsOn::main_thread) {
    call.respond(command.run(call.args, context));
    return;
  }
  // The table outlives every task: it is static, or owned by whoever owns the runtime.
  runtime.spawn([&command, context, call = std::move(call)] {
    call.respond(command.run(call.args, context));
  });
}

std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

} // namespace palvane::shell
