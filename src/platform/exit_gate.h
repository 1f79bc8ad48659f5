#pragma once

#include <optional>

namespace palvane::platform {

// Work that ending the process must not cut short, such as the time between stopping Core and
// Core answering again. The exit is decided once: from then on no new span begins, and the end of
// the process waits for the spans still open.
class UncutSpan {
public:
  // The span, or nothing once the exit has been decided.
  static std::optional<UncutSpan> begin();

  UncutSpan(UncutSpan&& other) noexcept : open_(other.open_) { other.open_ = false; }
  UncutSpan& operator=(UncutSpan&&) = delete;
  UncutSpan(const UncutSpan&) = delete;
  UncutSpan& operator=(const UncutSpan&) = delete;
  ~UncutSpan();

private:
  UncutSpan() = default;

  bool open_ = true;
};

// Whether the process has decided to end.
bool exit_decided();

// Decides the exit, then waits until every open span has ended; each is bounded by the time
// limits of its own work. Safe from any thread, any number of times.
void decide_exit_and_wait();

} // namespace palvane::platform
