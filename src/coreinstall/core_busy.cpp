/*
 * One process-wide atomic flag allows only one CoreBusyHold at a time: exchange takes the flag,
 * and the destructor of the holding object frees it.
 */
#include "coreinstall/core_busy.h"

#include <atomic>

namespace palvane::coreinstall {

namespace {

std::atomic<bool> core_busy = false;

} // namespace

std::optional<CoreBusyHold> CoreBusyHold::try_take() {
  if (core_busy.exchange(true, std::memory_order_seq_cst)) {
    return std::nullopt;
  }
  return CoreBusyHold();
}

CoreBusyHold::~CoreBusyHold() {
  // A moved-from hold has held_ false, so the flag is cleared only once.
  if (held_) {
    core_busy.store(false, std::memory_order_seq_cst);
  }
}

} // namespace palvane::coreinstall
