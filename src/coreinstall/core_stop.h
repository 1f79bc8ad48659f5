#pragma once

#include "cabinets/address.h"
#include "coreinstall/core_service.h"

#include <chrono>
#include <string_view>

namespace palvane::coreinstall {

// After the task is ended, Core is watched while fewer than this many whole seconds have passed.
inline constexpr std::chrono::seconds kStopWindow{10};
inline constexpr std::chrono::milliseconds kStopInterval{500};

// Ends the task "Palvane", waits while Core's API answers or a process of its palvane.pid is a
// live node.exe (for at most kStopWindow, each probe up to its own limit), then kills the tree of
// each listed process that still is. A listed process that started after palvane.pid was last
// written is not Core's: it is neither waited for nor killed. Ignores every failure. Blocks
// while it runs.
void stop_core(const CoreService& service, std::string_view base_address = cabinets::core_address);

} // namespace palvane::coreinstall
