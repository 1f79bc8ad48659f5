#pragma once

#include "desktop/desktop_shell.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::desktop {

// The controls that let tests drive the real program; none of them acts without --automation.

// --automation, and --automation-foreign-origin=<origin>; other arguments are not for the shell.
ShellOptions read_shell_options(const std::vector<std::string>& arguments);

// Whether automation lets the panel go to `uri`, which is not of the panel's own origin.
bool automation_allows_navigation(const ShellOptions& options, std::string_view uri);

// "automation|emit" {event: text, payload: any JSON}: sends the event as the tray menu does, so
// that tests can watch it arrive. Nothing when `name` is not an automation command or automation
// is off.
std::optional<shell::CommandResult> automation_call(const ShellOptions& options,
                                                    shell::AppHandle& app, std::string_view name,
                                                    const json::Value& args);

} // namespace palvane::desktop
