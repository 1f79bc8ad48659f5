#pragma once

#include "selfupdate/system_steps.h"

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::selfupdate {

// Moves the running executable aside to its old path and the new file into its place; answers
// the old path. On failure the executable is back where it was (the new file may remain) and
// the error is the sentence for the user.
std::expected<std::filesystem::path, std::string>
swap_executable(const std::filesystem::path& executable, const std::filesystem::path& new_path,
                SystemSteps& steps = os_steps());

} // namespace palvane::selfupdate
