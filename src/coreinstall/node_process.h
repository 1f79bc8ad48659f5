#pragma once

#include <cstdint>

namespace palvane::coreinstall {

// Whether tasklist shows the id as a running node.exe. False when tasklist cannot be started.
// Blocks while tasklist runs.
bool is_node_process(std::uint32_t pid);

} // namespace palvane::coreinstall
