#include "coreinstall/core_service.h"

#include "coreinstall/child_process.h"
#include "coreinstall/service_script.h"
#include "coreinstall/system_tool.h"
#include "coreinstall/task_action.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace palvane::coreinstall {

namespace {

// PowerShell's answer, trimmed; the error when it did not run or failed without answering.
std::expected<std::string, std::string> query_task() {
  platform::ChildCommand command = no_window_command(powershell_path());
  command.arguments = {"-NoProfile", "-NonInteractive", "-Command", service_query()};
  const auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected(std::string(kTaskQueryFailed));
  }
  std::string answer = text::trim_white_space(text::lossy_utf8(run->standard_output));
  // Silence means no task only from a clean run: a query that failed says nothing either.
  if (answer.empty() && (!run->succeeded() || !run->standard_error.empty())) {
    return std::unexpected(std::string(kTaskQueryFailed));
  }
  return answer;
}

} // namespace

std::string service_query() {
  // The script's own braces rule out a format string.
  std::string query(kServiceQuery);
  query.replace(query.find("{}"), 2, kServiceTaskName);
  return query;
}

std::expected<std::optional<CoreService>, std::string> read_core_service() {
  const auto answer = query_task();
  if (!answer) {
    return std::unexpected(answer.error());
  }
  if (answer->empty()) {
    return std::nullopt;
  }
  const auto action = task_action_of(*answer);
  if (!action) {
    return std::unexpected(action.error());
  }
  const std::filesystem::path script = platform::path_of_text(action->script);
  // A NUL would end the path early for the system, which would then read another file.
  if (action->script.find('\0') != std::string::npos) {
    return std::unexpected(script_unreadable(script));
  }
  const auto bytes = platform::read_regular_file(script, kMaxServiceScriptBytes);
  if (!bytes) {
    return std::unexpected(script_unreadable(script));
  }
  const auto named = read_service_script(*bytes, script);
  if (!named) {
    return std::unexpected(named.error());
  }
  return CoreService{platform::path_of_text(action->node), script, named->api_module, named->home};
}

} // namespace palvane::coreinstall
