/*
 * Builds Windows command lines. quote_windows_argument escapes one argument by the
 * backslash-and-quote rules. windows_command_line joins the quoted program, each quoted argument
 * and an unquoted tail with spaces. cmd_quoted wraps text in quotes only when nothing inside is
 * special to cmd.exe. Each gives nothing rather than text that would be read back differently.
 */
#include "platform/windows_command_line.h"

namespace palvane::platform {

namespace {

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

} // namespace

std::optional<std::string> quote_windows_argument(std::string_view argument) {
  if (holds_nul(argument)) {
    return std::nullopt;
  }
  // Non-empty text without a space, tab, newline, vertical tab or quote goes as it is; empty text
  // must become "" or the argument would vanish.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  // Backslashes are held back until the next character shows whether they precede a quote: a\"b
  // becomes "a\\\"b", the one backslash turning into three, two for itself and one to escape the
  // quote.
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only right before a quote, so only there are they doubled.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::optional<std::string> windows_command_line(std::string_view program,
                                                std::span<const std::string> arguments,
                                                std::optional<std::string_view> verbatim_tail) {
  if (holds_nul(program) || program.find('"') != std::string_view::npos ||
      (verbatim_tail && holds_nul(*verbatim_tail))) {
    return std::nullopt;
  }
  std::string line = "\"";
  line += program;
  line += '"';
  for (const std::string& argument : arguments) {
    const auto quoted = quote_windows_argument(argument);
    if (!quoted) {
      return std::nullopt;
    }
    line += ' ';
    line += *quoted;
  }
  // The tail is not checked for quotes or spaces, so the child parses it however it likes.
  if (verbatim_tail) {
    line += ' ';
    line += *verbatim_tail;
  }
  return line;
}

std::optional<std::string> cmd_quoted(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 include tab, carriage return and line feed.
    if (c == '"' || c == '%' || c == '!' || c == '^' || byte < 0x20 || byte == 0x7F) {
      return std::nullopt;
    }
  }
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

} // namespace palvane::platform
