#pragma once

#include "selfupdate/system_steps.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palvane::selfupdate {

// The id that follows the first "--after-update" among the arguments: an optional "+" and ASCII
// digits worth at most 2^32 - 1. Nothing when that argument is anything else or missing.
std::optional<std::uint32_t> after_update_id(const std::vector<std::string>& arguments);

struct CleanUpLimits {
  // For the old copy to end.
  std::chrono::milliseconds wait = std::chrono::seconds(10);
  int attempts = 10;
  // After each failed deletion while the file is still there.
  std::chrono::milliseconds pause = std::chrono::milliseconds(300);
  // How much longer start-up then waits for the old copy's single-instance lock.
  std::chrono::milliseconds lock_patience = std::chrono::seconds(10);
};

// After an update, started as "--after-update <old copy's id>": waits a while for the old copy to
// end and deletes the executable it left at the old path. `arguments` are the whole command
// line, the program's own path first. Never fails. Answers how long the single-instance guard
// should wait for the old copy to let go before handing over to it: nothing without a usable id.
std::chrono::milliseconds finish_self_update(const std::vector<std::string>& arguments,
                                             SystemSteps& steps = os_steps(),
                                             const CleanUpLimits& limits = {});

} // namespace palvane::selfupdate
