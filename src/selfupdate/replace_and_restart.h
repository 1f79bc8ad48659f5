#pragma once

#include "selfupdate/system_steps.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// The end of an update, once the new executable's bytes are verified: writes them beside the
// running executable, swaps the two, starts the new one with "--after-update <this process's id>"
// and asks for this process to end. The error is the sentence for the user; the running
// executable is then back in its place.
std::expected<void, std::string> replace_and_restart(const std::filesystem::path& executable,
                                                     std::string_view new_executable,
                                                     const std::function<void()>& request_exit,
                                                     SystemSteps& steps = os_steps());

} // namespace palvane::selfupdate
