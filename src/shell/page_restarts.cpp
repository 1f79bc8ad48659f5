/*
 * Counts page reloads in a row after process ends, resetting the count once the last load has
 * lived at least settled.
 */
#include "shell/page_restarts.h"

namespace palvane::shell {

void PageRestarts::loaded(Clock::time_point at) {
  last_load_ = at;
}

bool PageRestarts::load_again_after_end(Clock::time_point at) {
  if (at - last_load_ >= settled) {
    in_a_row_ = 0;
  }
  if (in_a_row_ >= max_in_a_row) {
    return false;
  }
  ++in_a_row_;
  return true;
}

} // namespace palvane::shell
