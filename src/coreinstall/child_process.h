#pragma once

#include "platform/process.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace palvane::coreinstall {

// How long a child may run before it and its descendants are killed and the run fails.
inline constexpr std::chrono::seconds kToolTimeLimit{120};    // Windows tools and Node
inline constexpr std::chrono::seconds kCoreCliTimeLimit{300}; // Core's command-line tool

// A command for the program that never opens a console window, with the tools' time limit and
// nothing else set; callers add arguments and run it.
platform::ChildCommand no_window_command(const std::filesystem::path& program);

// Runs Core's command-line tool home\lib\current\lib\cli.mjs with the node program: the tool,
// "--home", the home, then the arguments; in the home, with PALVANE_HOME and NO_COLOR=1 set.
// Errors: "{} is missing." (nothing started) and "Cannot run {}."; the exit code is not judged.
std::expected<platform::ChildRun, std::string>
run_core_cli(const std::filesystem::path& node, const std::filesystem::path& home,
             const std::vector<std::string>& arguments,
             std::chrono::milliseconds time_limit = kCoreCliTimeLimit);

} // namespace palvane::coreinstall
