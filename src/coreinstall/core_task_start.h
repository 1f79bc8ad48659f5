#pragma once

namespace palvane::coreinstall {

// Starts the scheduled task "Palvane" with schtasks /Run and waits for schtasks: whether it ran
// and exited 0.
bool start_core_task();

} // namespace palvane::coreinstall
