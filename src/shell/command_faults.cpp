/*
 * Turns command failures into sentences the page shows: an exception escaping a command becomes a
 * rejection naming the command, and a task that could not start gets the runtime's reason.
 */
#include "shell/command_faults.h"

#include <exception>
#include <fmt/format.h>

namespace palvane::shell {

CommandResult run_guarded(const Command& command, const json::Value& args,
                          const CommandContext& context) {
  try {
    return command.run(args, context);
  } catch (const std::exception& error) {
    return std::unexpected(fmt::format("The command {} stopped on an unexpected error ({}).",
                                       command.name, error.what()));
  } catch (...) {
    return std::unexpected(
        fmt::format("The command {} stopped on an unexpected error.", command.name));
  }
}

std::string command_not_started(std::string_view command, std::string_view reason) {
  return fmt::format("The command {} could not start: no new thread could be made ({}).", command,
                     reason);
}

} // namespace palvane::shell
