#pragma once

#include "desktop/desktop_shell.h"

#include <string>
#include <string_view>
#include <vector>

namespace palvane::desktop {

// The controls that let tests drive the real program; none of them acts without --automation.

// --automation, and --automation-foreign-origin=<origin>; other arguments are not for the shell.
ShellOptions read_shell_options(const std::vector<std::string>& arguments);

// Whether automation lets the panel go to `uri`, which is not of the panel's own origin.
bool automation_allows_navigation(const ShellOptions& options, std::string_view uri);

// With automation, the bridge also takes "automation|emit" {event: text, payload: any JSON},
// which sends the event as the tray menu does, so that tests can watch it arrive.
void add_automation_commands(const ShellOptions& options, shell::Bridge& bridge);

} // namespace palvane::desktop
