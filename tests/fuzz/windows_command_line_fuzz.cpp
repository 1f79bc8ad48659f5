// Windows command-line quoting: a program and arguments joined by windows_command_line and split
// again by the Windows rules give the same program and arguments; anything holding a NUL (or a
// program holding a double quote) is refused.
#include "fuzz_check.h"
#include "platform/windows_command_line.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using palvane::fuzz::check;
namespace platform = palvane::platform;

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The C runtime's reading of a command line (as CommandLineToArgvW): the program name runs to
// the closing quote when it starts with one, else to white space, without escapes. Then white
// space separates arguments outside quotes; 2n backslashes before a quote give n and the quote
// opens or closes, 2n+1 give n and a literal quote; a quote doubled inside quotes is a literal
// quote; other backslashes are literal.
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    program = std::string(line.substr(i + 1, end - i - 1));
    i = end == line.size() ? end : end + 1;
  } else {
    while (i < line.size() && !is_blank(line[i])) {
      program += line[i++];
    }
  }
  words.push_back(std::move(program));
  while (true) {
    while (i < line.size() && is_blank(line[i])) {
      ++i;
    }
    if (i == line.size()) {
      return words;
    }
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        word.append(backslashes, '\\');
        if (i < line.size() && (quoted || !is_blank(line[i]))) {
          word += line[i++];
        }
      }
    }
    words.push_back(std::move(word));
  }
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string program = provider.ConsumeRandomLengthString(64);
  std::vector<std::string> arguments(provider.ConsumeIntegralInRange(0, 6));
  for (std::string& argument : arguments) {
    argument = provider.ConsumeRandomLengthString(64);
  }

  bool refusable = holds_nul(program) || program.find('"') != std::string::npos;
  for (const std::string& argument : arguments) {
    const auto quoted = platform::quote_windows_argument(argument);
    check(quoted.has_value() != holds_nul(argument), "only an argument with a NUL is refused",
          argument);
    refusable = refusable || holds_nul(argument);
  }
  const auto line = platform::windows_command_line(program, arguments);
  check(line.has_value() != refusable, "a command line is refused only for a NUL or a quote",
        program);
  if (!line) {
    return 0;
  }
  std::vector<std::string> expected{program};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  check(split_command_line(*line) == expected, "the command line splits back into its parts",
        *line);
  return 0;
}
