/*
 * Builds child commands that open no window and have a time limit, and runs Core's command-line
 * tool with them. run_core_cli makes the home absolute and checks that the tool file exists. It
 * then runs node with the tool, the home and the caller's arguments, working inside the home.
 */
#include "coreinstall/child_process.h"

#include "platform/path_text.h"

#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {

platform::ChildCommand no_window_command(const std::filesystem::path& program) {
  platform::ChildCommand command;
  command.program = program;
  command.no_window = true;
  command.time_limit = kToolTimeLimit;
  return command;
}

std::expected<platform::ChildRun, std::string>
run_core_cli(const std::filesystem::path& node, const std::filesystem::path& home,
             const std::vector<std::string>& arguments, std::chrono::milliseconds time_limit) {
  // The child works in the home, so a relative home would point somewhere else for it.
  std::error_code error;
  // If absolute() fails, the home is used as given instead of failing the run.
  std::filesystem::path absolute_home = std::filesystem::absolute(home, error);
  if (error) {
    absolute_home = home;
  }
  const std::filesystem::path tool = absolute_home / "lib" / "current" / "lib" / "cli.mjs";
  // When the check itself fails, is_regular_file reports false, so that case also gives the
  // missing sentence and starts nothing.
  if (!std::filesystem::is_regular_file(tool, error)) {
    return std::unexpected(fmt::format("{} is missing.", platform::display_text(tool)));
  }

  platform::ChildCommand command = no_window_command(node);
  const std::string home_text = platform::argument_text(absolute_home);
  command.arguments = {platform::argument_text(tool), "--home", home_text};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  // The home goes to the child twice with the same text, as --home and as PALVANE_HOME; NO_COLOR=1
  // asks for output without colour codes.
  command.added_environment = {{"PALVANE_HOME", home_text}, {"NO_COLOR", "1"}};
  command.working_folder = absolute_home;
  // Replaces the limit set by no_window_command with the caller's limit, which is 300 seconds by
  // default.
  command.time_limit = time_limit;

  auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected(fmt::format("Cannot run {}.", platform::display_text(node)));
  }
  // A run that started is returned whatever its exit code.
  return run;
}

} // namespace palvane::coreinstall
