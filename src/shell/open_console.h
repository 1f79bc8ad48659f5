#pragma once

#include "shell/command.h"

#include <filesystem>
#include <string>

namespace palvane::shell {

// %SystemRoot%\explorer.exe, taken by its full path so that no program of that name in the current
// folder or on the search path runs instead. An unset, empty or relative SystemRoot means the
// platform's default Windows folder.
std::filesystem::path explorer_path();

// Opens an http or https address without credentials in the default browser through explorer.exe,
// handing it the address in its serialised form. Answers null; rejects with "Invalid address" for
// a text that is no absolute URL, "Use an HTTP or HTTPS address without credentials" for any other
// scheme, a missing host, a user name or a password, and the system's text when explorer.exe
// cannot be started. explorer.exe is not waited for.
CommandResult open_console(const std::string& endpoint);

} // namespace palvane::shell
