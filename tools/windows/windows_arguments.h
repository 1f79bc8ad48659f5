#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palvane::tools {

// Splits an argument line the way Windows programs read theirs (the C runtime's rules):
// white space separates, double quotes group, backslashes escape only before a quote, and ""
// inside quotes is a literal quote.
std::vector<std::string> split_windows_arguments(std::string_view line);

// Splits a task's command line into the program (quotes kept, as Task Scheduler keeps them)
// and the rest; the rest is empty when there are no arguments.
struct ProgramAndArguments {
  std::string program;
  std::string arguments;
};
ProgramAndArguments split_program(std::string_view command_line);

// The program part without its surrounding double quotes.
std::string unquote_program(std::string_view program);

} // namespace palvane::tools
