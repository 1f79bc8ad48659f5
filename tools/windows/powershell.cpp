// Windows PowerShell, for the one scheduled-task query the Companion sends and nothing else.
#include "task_store.h"
#include "tools.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace palvane::tools {

namespace {

// The query must consist of exactly these two pieces with only the quoted task name between them.
// Any other PowerShell text is refused.
constexpr std::string_view kQueryStart = "$t = Get-ScheduledTask -TaskName '";
constexpr std::string_view kQueryEnd =
    "' -TaskPath '\\' -ErrorAction SilentlyContinue; if ($t) { $a = $t.Actions[0]; "
    "[pscustomobject]@{ execute = $a.Execute; arguments = $a.Arguments } | ConvertTo-Json "
    "-Compress }";

// The task name inside the query's single-quoted PowerShell string ('' stands for ').
std::string task_name_of(std::string_view query) {
  // A text that is too short can match both the start and the end while they overlap. The size
  // test keeps the length computed below from wrapping around.
  if (!query.starts_with(kQueryStart) || !query.ends_with(kQueryEnd) ||
      query.size() < kQueryStart.size() + kQueryEnd.size()) {
    refuse("only the scheduled-task query is supported");
  }
  const std::string_view quoted =
      query.substr(kQueryStart.size(), query.size() - kQueryStart.size() - kQueryEnd.size());
  std::string name;
  // Each doubled quote becomes one quote. For "a''b" the loop keeps a, skips to the second quote
  // and appends it, then b, giving "a'b". A single quote would end the PowerShell string, so it is
  // refused.
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\'') {
      if (i + 1 >= quoted.size() || quoted[i + 1] != '\'') {
        refuse("the task name is not one single-quoted string");
      }
      ++i;
    }
    name += quoted[i];
  }
  return name;
}

// ConvertTo-Json of Windows PowerShell 5.1 writes these characters as \u escapes.
std::string powershell_json(const nlohmann::ordered_json& value) {
  // The JSON is dumped compactly without ASCII escaping, and invalid UTF-8 is replaced rather than
  // thrown on. The loop then escapes the four characters.
  const std::string plain =
      value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  for (const char c : plain) {
    switch (c) {
    case '<':
      out += "\\u003c";
      break;
    case '>':
      out += "\\u003e";
      break;
    case '&':
      out += "\\u0026";
      break;
    case '\'':
      out += "\\u0027";
      break;
    default:
      out += c;
    }
  }
  return out;
}

} // namespace

int powershell(const Invocation& call) {
  const auto& a = call.arguments;
  // Only this exact order and letter case of the switches is accepted.
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command") {
    refuse("expected -NoProfile -NonInteractive -Command <query>");
  }
  const std::string name = task_name_of(a[3]);
  // Get-ScheduledTask with SilentlyContinue: an unknown or invalid name prints nothing.
  const std::optional<std::string> task_name = root_task_name(name);
  const TaskStore store(windows_root(call));
  const auto task = task_name ? store.load(*task_name) : std::nullopt;
  if (task) {
    nlohmann::ordered_json action;
    action["execute"] = task->execute;
    // A task without arguments gives JSON null, for example {"execute":"x.exe","arguments":null}.
    action["arguments"] = task->arguments ? nlohmann::ordered_json(*task->arguments) : nullptr;
    fmt::print("{}\r\n", powershell_json(action));
  }
  return 0;
}

} // namespace palvane::tools
