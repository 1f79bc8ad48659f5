#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace palvane::platform {

// Starts a program and lets it run on its own: it is not waited for and nothing of it is kept.
// The program must be a full path; it is never looked up on the search path nor taken relative
// to the current folder. Its standard input and output are the null device and it inherits no
// other handle than standard error. The error is the system's text when it cannot be started.
std::expected<void, std::string> start_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments);

} // namespace palvane::platform
