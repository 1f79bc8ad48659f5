#pragma once

#include <filesystem>
#include <string_view>

namespace palvane::coreinstall {

// Where a Windows tool such as "tar.exe" is started from: %SystemRoot%\System32\<tool>, with the
// platform's default root when SystemRoot is unset. A set but empty SystemRoot gives the relative
// System32\<tool>. Never fails.
std::filesystem::path system_tool_path(std::string_view tool);

// %SystemRoot%\System32\WindowsPowerShell\v1.0\powershell.exe: started by full path, so that no
// program of that name elsewhere on the search path answers the scheduled-task query.
std::filesystem::path powershell_path();

} // namespace palvane::coreinstall
