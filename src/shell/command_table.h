#pragma once

#include "shell/command.h"

#include <span>

namespace palvane::shell {

// Every command the page can call, by name. Only commands whose bodies exist are listed.
std::span<const Command> command_table();

} // namespace palvane::shell
