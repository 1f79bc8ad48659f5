#pragma once

#include <optional>

namespace palvane::coreinstall {

// Keeps Core install, uninstall and update apply apart: whoever takes the flag runs, and everyone
// else is refused at once rather than queued. The flag is free again when the hold ends.
class CoreBusyHold {
public:
  // The hold, or nothing when another command holds the flag (which is then left alone).
  static std::optional<CoreBusyHold> try_take();

  CoreBusyHold(CoreBusyHold&& other) noexcept : held_(other.held_) { other.held_ = false; }
  CoreBusyHold& operator=(CoreBusyHold&&) = delete;
  CoreBusyHold(const CoreBusyHold&) = delete;
  CoreBusyHold& operator=(const CoreBusyHold&) = delete;
  ~CoreBusyHold();

private:
  CoreBusyHold() = default;

  bool held_ = true;
};

} // namespace palvane::coreinstall
