#pragma once

#include "selfupdate/system_steps.h"

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// The limit for the whole download, from connecting until the body has been read.
inline constexpr std::chrono::milliseconds download_time_limit = std::chrono::seconds(300);

// Replaces the running Companion with `version`, which the feed must still offer and which must be
// newer than `running_version`: downloads and verifies it, swaps the executables, starts the new
// one and calls `request_exit`. The error is the sentence for the user; the running executable is
// then in its place. Only one apply runs at a time; once one has succeeded, others do nothing.
std::expected<void, std::string>
companion_update_apply(std::string_view version, std::string_view running_version,
                       const std::function<void()>& request_exit, SystemSteps& steps = os_steps(),
                       std::chrono::milliseconds download_limit = download_time_limit);

} // namespace palvane::selfupdate
