#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::tools {

// One call of a stand-in: the path it was started by (argv[0]), its tool name and arguments.
struct Invocation {
  std::filesystem::path self;
  std::string tool;
  std::vector<std::string> arguments;
};

// Thrown for an argument form the stand-in does not accept; main prints it and exits with 99.
struct Refusal {
  std::string reason;
};

[[noreturn]] void refuse(std::string_view reason);

std::string ascii_lower(std::string_view text);
bool iequals(std::string_view a, std::string_view b);

// Writes the text and a Windows line end, as the real tools do.
void print_line(std::FILE* stream, std::string_view text);

// The Windows root that holds this stand-in: for <root>/System32/x.exe it is <root>, for
// <root>/System32/WindowsPowerShell/v1.0/powershell.exe as well. Refuses any other place.
std::filesystem::path windows_root(const Invocation& call);

// Appends the call as one JSON line to the file named by PALVANE_TOOLS_LOG, if set.
void log_call(const Invocation& call);

} // namespace palvane::tools
