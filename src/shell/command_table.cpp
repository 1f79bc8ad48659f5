#include "shell/command_table.h"

#include "shell/health_probe.h"

namespace palvane::shell {

std::span<const Command> command_table() {
  static const std::vector<Command> table = {
      {"palvane_health",
       RunsOn::task,
       {{"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return to_json(palvane_health(args.text("endpoint")));
       }},
  };
  return table;
}

} // namespace palvane::shell
