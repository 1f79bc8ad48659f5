#include "desktop/automation.h"

#include "shell/arguments.h"

namespace palvane::desktop {

namespace {

constexpr std::string_view kAutomationFlag = "--automation";
constexpr std::string_view kForeignOriginFlag = "--automation-foreign-origin=";
constexpr std::string_view kAutomationEmit = "automation|emit";

} // namespace

ShellOptions read_shell_options(const std::vector<std::string>& arguments) {
  ShellOptions options;
  for (const std::string& argument : arguments) {
    if (argument == kAutomationFlag) {
      options.automation = true;
    } else if (argument.starts_with(kForeignOriginFlag)) {
      options.automation_foreign_origin = argument.substr(kForeignOriginFlag.size());
    }
  }
  return options;
}

bool automation_allows_navigation(const ShellOptions& options, std::string_view uri) {
  return options.automation && options.automation_foreign_origin &&
         shell::same_origin(uri, *options.automation_foreign_origin);
}

std::optional<shell::CommandResult> automation_call(const ShellOptions& options,
                                                    shell::AppHandle& app, std::string_view name,
                                                    const json::Value& args) {
  if (!options.automation || name != kAutomationEmit) {
    return std::nullopt;
  }
  static const shell::ArgSpec spec[] = {{"event", shell::ArgType::text}};
  auto read = shell::read_arguments(kAutomationEmit, spec, args);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  const auto payload = args.find("payload");
  app.emit(read->text("event"), payload != args.end() ? *payload : json::Value(nullptr));
  return json::Value(nullptr);
}

} // namespace palvane::desktop
