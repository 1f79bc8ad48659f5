#include "shell/command_table.h"

#include "agents/agent_status_report.h"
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
      {"agent_status",
       RunsOn::main_thread,
       {},
       [](const Arguments&, const CommandContext&) -> CommandResult {
         return agents::to_json(agents::agent_status_report());
       }},
  };
  return table;
}

} // namespace palvane::shell
