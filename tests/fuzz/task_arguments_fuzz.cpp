// The split of a scheduled task's argument line: no argument keeps a double quote, each character
// of the line lands in at most one argument, and a line without quotes or white space is one
// argument as it stands.
#include "coreinstall/task_arguments.h"
#include "fuzz_check.h"

#include <algorithm>
#include <numeric>

using palvane::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view line = palvane::fuzz::as_text(data, size);
  const auto arguments = palvane::coreinstall::split_task_arguments(line);

  std::size_t total = 0;
  for (const std::string& argument : arguments) {
    check(argument.find('"') == std::string::npos, "no argument holds a double quote", line);
    total += argument.size();
  }
  const auto quotes = static_cast<std::size_t>(std::ranges::count(line, '"'));
  check(total + quotes <= line.size(), "the arguments are no longer than the line without quotes",
        line);

  const bool plain = std::ranges::none_of(line, [](char c) {
    return c == '"' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain && !line.empty()) {
    check(arguments.size() == 1 && arguments[0] == line, "a plain line is one argument", line);
  }
  return 0;
}
