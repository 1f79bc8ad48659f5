#include "shell/dispatch.h"

#include "shell/command_faults.h"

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
    call.respond(run_guarded(command, call.args, context));
    return;
  }
  // A task that cannot start is gone with what it captured, the responder included.
  Responder respond = call.respond;
  // The table outlives every task: it is static, or owned by whoever owns the runtime.
  const auto started = runtime.spawn([&command, context, call = std::move(call)] {
    call.respond(run_guarded(command, call.args, context));
  });
  if (!started) {
    respond(std::unexpected(command_not_started(command.name, started.error())));
  }
}

std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

} // namespace palvane::shell
