/*
 * Splits Windows command lines by the C runtime rules. split_windows_arguments turns an argument
 * line into separate arguments, handling quotes and backslashes. split_program separates the first
 * word, with its quotes, from the rest of the line, which it leaves unchanged. unquote_program
 * drops one pair of surrounding quotes. schtasks uses split_program when it stores a /TR value,
 * and the other two when it starts the task.
 */
#include "windows_arguments.h"

namespace palvane::tools {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> split_windows_arguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_blank(line[i])) {
      ++i;
    }
    if (i >= line.size()) {
      return arguments;
    }
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      // Backslashes matter only before a quote. 2n backslashes then a quote give n backslashes and
      // toggle quoting; 2n+1 backslashes give n backslashes and a literal quote. For example,
      // three backslashes then a quote give one backslash and a quote.
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Backslashes that are not followed by a quote are kept as they are.
        argument.append(backslashes, '\\');
        if (i < line.size() && (quoted || !is_blank(line[i]))) {
          argument += line[i];
          ++i;
        }
      }
    }
    arguments.push_back(std::move(argument));
  }
}

ProgramAndArguments split_program(std::string_view command_line) {
  std::size_t start = 0;
  while (start < command_line.size() && is_blank(command_line[start])) {
    ++start;
  }
  std::size_t end = start;
  if (end < command_line.size() && command_line[end] == '"') {
    const std::size_t close = command_line.find('"', end + 1);
    // A quote that is never closed makes the program run to the end of the line.
    end = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (end < command_line.size() && !is_blank(command_line[end])) {
      ++end;
    }
  }
  std::size_t rest = end;
  while (rest < command_line.size() && is_blank(command_line[rest])) {
    ++rest;
  }
  return {std::string(command_line.substr(start, end - start)),
          std::string(command_line.substr(rest))};
}

std::string unquote_program(std::string_view program) {
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
    program = program.substr(1, program.size() - 2);
  }
  return std::string(program);
}

} // namespace palvane::tools
