#pragma once

#include <optional>
#include <string_view>

namespace palvane::coreinstall {

// The answer to a Core install, update or uninstall asked for once the Companion is ending.
inline constexpr std::string_view closing_refusal =
    "Palvane Companion is closing. Start it again to manage Palvane Core.";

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
