#include "platform/exit_gate.h"

#include <condition_variable>
#include <mutex>

namespace palvane::platform {

namespace {

struct Gate {
  std::mutex mutex;
  std::condition_variable all_ended;
  int open_spans = 0;
  bool exit_decided = false;
};

Gate& gate() {
  static Gate instance;
  return instance;
}

} // namespace

std::optional<UncutSpan> UncutSpan::begin() {
  Gate& g = gate();
  std::lock_guard lock(g.mutex);
  if (g.exit_decided) {
    return std::nullopt;
  }
  ++g.open_spans;
  return UncutSpan();
}

UncutSpan::~UncutSpan() {
  if (!open_) {
    return;
  }
  Gate& g = gate();
  std::lock_guard lock(g.mutex);
  if (--g.open_spans == 0) {
    g.all_ended.notify_all();
  }
}

bool exit_decided() {
  Gate& g = gate();
  std::lock_guard lock(g.mutex);
  return g.exit_decided;
}

void decide_exit_and_wait() {
  Gate& g = gate();
  std::unique_lock lock(g.mutex);
  g.exit_decided = true;
  g.all_ended.wait(lock, [&] { return g.open_spans == 0; });
}

} // namespace palvane::platform
