/*
 * Reads the automation switches from the program's arguments and applies them. The navigation
 * check and the extra bridge command each act only when --automation was given.
 */
#include "desktop/automation.h"

#include "shell/arguments.h"

namespace palvane::desktop {

namespace {

constexpr std::string_view kAutomationFlag = "--automation";
// Matched as a prefix. Everything after "=" becomes the origin, and a later occurrence replaces an
// earlier one.
constexpr std::string_view kForeignOriginFlag = "--automation-foreign-origin=";

// Any JSON value; missing is null.
shell::Arg<json::Value> any_json(std::string_view key) {
  return {key,
          [](const json::Value& value) -> std::expected<json::Value, std::string> { return value; },
          true};
}

// The table is built once on first use and lives until the program ends, so the span it returns
// stays valid for the bridge.
std::span<const shell::Command> automation_commands() {
  static const std::vector<shell::Command> table = {
      shell::make_command("automation|emit", shell::RunsOn::main_thread,
                          std::tuple{shell::arg::text("event"), any_json("payload")},
                          [](const shell::CommandContext& context, const std::string& event,
                             const json::Value& payload) -> shell::CommandResult {
                            // The page gets JSON null as the answer; the event itself goes out
                            // through the app's emit.
                            context.app.emit(event, payload);
                            return json::Value(nullptr);
                          }),
  };
  return table;
}

} // namespace

ShellOptions read_shell_options(const std::vector<std::string>& arguments) {
  ShellOptions options;
  for (const std::string& argument : arguments) {
    // Only an exact match counts, so --automation=1 sets nothing.
    if (argument == kAutomationFlag) {
      options.automation = true;
    } else if (argument.starts_with(kForeignOriginFlag)) {
      options.automation_foreign_origin = argument.substr(kForeignOriginFlag.size());
    }
  }
  return options;
}

bool automation_allows_navigation(const ShellOptions& options, std::string_view uri) {
  // A foreign origin given without --automation is ignored. With no foreign origin, no other
  // origin is allowed.
  return options.automation && options.automation_foreign_origin &&
         shell::same_origin(uri, *options.automation_foreign_origin);
}

void add_automation_commands(const ShellOptions& options, shell::Bridge& bridge) {
  if (options.automation) {
    bridge.add_commands(automation_commands());
  }
}

} // namespace palvane::desktop
