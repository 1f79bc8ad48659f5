/*
 * Turns the scheduled-task query's JSON answer into the node program and script that the task
 * runs. The answer is parsed strictly, its "execute" text is trimmed and unquoted, and its
 * "arguments" line is split the way the task's reader splits it. When the program is the console
 * host, leading "--" options are skipped and the next two arguments are node and script. Otherwise
 * the program itself is node and the first argument is the script.
 */
#include "coreinstall/task_action.h"

#include "coreinstall/core_service.h"
#include "coreinstall/task_arguments.h"
#include "platform/path_components.h"
#include "platform/path_text.h"
#include "text/unicode.h"

#include "json/strict_json.h"
#include <algorithm>
#include <cctype>
#include <vector>

namespace palvane::coreinstall {

namespace {

// A non-object answer, a missing member and a non-string member all give the empty text.
std::string string_member(const json::Value& answer, const char* name) {
  if (!answer.is_object()) {
    return {};
  }
  const auto member = answer.find(name);
  return member != answer.end() && member->is_string() ? member->get<std::string>() : "";
}

// Strips every leading and trailing quote, not just one pair: ""a" gives a. Empty text, or text
// made only of quotes, gives empty.
std::string without_surrounding_quotes(std::string text) {
  const std::size_t begin = text.find_first_not_of('"');
  if (begin == std::string::npos) {
    return {};
  }
  const std::size_t end = text.find_last_not_of('"');
  return text.substr(begin, end - begin + 1);
}

// Compares only the last path component, ignoring case, so C:\Windows\conhost.EXE matches. A path
// with no last component never matches.
bool is_console_host(std::string_view program) {
  const auto name = platform::last_component(platform::path_of_text(program));
  if (!name) {
    return false;
  }
  const std::string text = platform::display_text(*name);
  constexpr std::string_view kConsoleHost = "conhost.exe";
  return std::ranges::equal(text, kConsoleHost, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

std::string argument_at(const std::vector<std::string>& arguments, std::size_t index) {
  return index < arguments.size() ? arguments[index] : std::string();
}

} // namespace

std::expected<TaskAction, std::string> task_action_of(std::string_view query_answer) {
  const auto answer = json::parse_strict(query_answer);
  if (!answer) {
    return std::unexpected(std::string(kTaskUnreadable));
  }
  const std::string execute =
      without_surrounding_quotes(text::trim_white_space(string_member(*answer, "execute")));
  const std::vector<std::string> arguments =
      split_task_arguments(string_member(*answer, "arguments"));

  TaskAction action;
  if (is_console_host(execute)) {
    // conhost.exe [--options] node script: the console host runs node without a window.
    std::size_t first = 0;
    // With the arguments --headless node app.mjs, first stops at 1, which makes node "node" and
    // script "app.mjs".
    while (first < arguments.size() && arguments[first].starts_with("--")) {
      ++first;
    }
    action.node = argument_at(arguments, first);
    action.script = argument_at(arguments, first + 1);
  } else {
    action.node = execute;
    action.script = argument_at(arguments, 0);
  }
  // This also rejects a missing script, because argument_at then gives empty text.
  if (!action.script.ends_with(".mjs")) {
    return std::unexpected(std::string(kTaskScriptUnrecognized));
  }
  return action;
}

} // namespace palvane::coreinstall
