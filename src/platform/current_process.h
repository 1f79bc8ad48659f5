#pragma once

#include <cstdint>

namespace palvane::platform {

// This process's id as the system numbers processes.
std::uint32_t current_process_id();

} // namespace palvane::platform
