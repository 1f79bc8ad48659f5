#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace palvane::platform {

// One argument quoted so that the usual Windows parsing (CommandLineToArgvW and the C runtime)
// reads it back unchanged: plain text stays as it is, anything empty or holding white space or a
// double quote goes in double quotes, with backslashes doubled where they precede a quote.
// Nothing for an argument holding a NUL, which would end the command line there.
std::optional<std::string> quote_windows_argument(std::string_view argument);

// A child's whole command line: the program in double quotes, then each argument quoted, then
// the verbatim tail exactly as given, all separated by spaces. Nothing when the program holds a
// double quote (no Windows path does, and the quotes around it would end early) or when any part
// holds a NUL.
std::optional<std::string>
windows_command_line(std::string_view program, std::span<const std::string> arguments,
                     std::optional<std::string_view> verbatim_tail = std::nullopt);

// Text in double quotes for a cmd.exe command line, or nothing when cmd.exe would still act on
// some of it inside the quotes: a double quote, "%" and "!" (variable expansion), "^" (which
// delayed expansion reads as an escape) or a control character (a line break ends the command).
std::optional<std::string> cmd_quoted(std::string_view text);

} // namespace palvane::platform
