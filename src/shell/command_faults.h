#pragma once

#include "shell/command.h"

#include <string>
#include <string_view>

namespace palvane::shell {

// Runs a command's arguments reader and body. An exception that escapes them becomes the call's
// rejection instead of ending the program, which serves every other call too.
CommandResult run_guarded(const Command& command, const json::Value& args,
                          const CommandContext& context);

// The rejection of a call whose task could not start; `reason` is the runtime's.
std::string command_not_started(std::string_view command, std::string_view reason);

} // namespace palvane::shell
