#include "shell/command_table.h"

#include "agents/agent_status_report.h"
#include "cabinets/addons.h"
#include "cabinets/connect.h"
#include "cabinets/saved_credentials.h"
#include "cabinets/sharing.h"
#include "cabinets/tabulets.h"
#include "shell/health_probe.h"
#include "shell/hide_panel.h"
#include "shell/open_console.h"

#include <type_traits>

namespace palvane::shell {
namespace {

// A cabinet body's result as the page receives it: null for no value, records as JSON.
template <typename T> CommandResult answer(std::expected<T, std::string> result) {
  if (!result) {
    return std::unexpected(std::move(result.error()));
  }
  if constexpr (std::is_void_v<T>) {
    return json::Value(nullptr);
  } else {
    return to_json(*result);
  }
}

} // namespace

std::span<const Command> command_table() {
  static const std::vector<Command> table = {
      {"hide_panel",
       RunsOn::main_thread,
       {},
       [](const Arguments&, const CommandContext& context) -> CommandResult {
         return hide_panel(context.window);
       }},
      {"open_console",
       RunsOn::main_thread,
       {{"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return open_console(args.text("endpoint"));
       }},
      {"palvane_health",
       RunsOn::task,
       {{"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return to_json(palvane_health(args.text("endpoint")));
       }},
      {"forget_cabinet",
       RunsOn::main_thread,
       {{"id", ArgType::text}, {"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return answer(cabinets::delete_saved_credential(args.text("id"), args.text("endpoint")));
       }},
      {"connect_cabinet",
       RunsOn::task,
       {{"id", ArgType::text},
        {"endpoint", ArgType::text},
        {"auth", ArgType::credential_or_null},
        {"keepCredentials", ArgType::yes_no}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return answer(cabinets::connect_cabinet(args.text("id"), args.text("endpoint"),
                                                 args.credential("auth"),
                                                 args.yes_no("keepCredentials")));
       }},
      {"cabinet_snapshot",
       RunsOn::task,
       {{"id", ArgType::text}, {"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return answer(cabinets::cabinet_snapshot(args.text("id"), args.text("endpoint")));
       }},
      {"cabinet_addons",
       RunsOn::task,
       {{"id", ArgType::text},
        {"endpoint", ArgType::text},
        {"action", ArgType::text},
        {"addon", ArgType::optional_text},
        {"device", ArgType::optional_text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return cabinets::cabinet_addons(args.text("id"), args.text("endpoint"),
                                         args.text("action"), args.optional_text("addon"),
                                         args.optional_text("device"));
       }},
      {"cabinet_tabulet",
       RunsOn::task,
       {{"id", ArgType::text},
        {"endpoint", ArgType::text},
        {"action", ArgType::text},
        {"name", ArgType::optional_text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return cabinets::cabinet_tabulet(args.text("id"), args.text("endpoint"),
                                          args.text("action"), args.optional_text("name"));
       }},
      {"sharing_status",
       RunsOn::task,
       {{"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return cabinets::sharing_status(args.text("endpoint"));
       }},
      {"start_sharing",
       RunsOn::task,
       {{"endpoint", ArgType::text}, {"minutes", ArgType::unsigned_8}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return cabinets::start_sharing(args.text("endpoint"), args.unsigned_8("minutes"));
       }},
      {"stop_sharing",
       RunsOn::task,
       {{"endpoint", ArgType::text}},
       [](const Arguments& args, const CommandContext&) -> CommandResult {
         return cabinets::stop_sharing(args.text("endpoint"));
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
