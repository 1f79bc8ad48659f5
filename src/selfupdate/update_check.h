#pragma once

#include "json/strict_json.h"
#include <optional>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// What the Settings page shows of the Companion's own updates.
struct CompanionUpdateStatus {
  std::string status; // "available", "up-to-date" or "unknown"
  std::string current;
  std::optional<std::string> latest; // none when the feed could not be fetched
  std::optional<std::string> notes;  // none when the feed has none
  std::string detail;

  friend bool operator==(const CompanionUpdateStatus&, const CompanionUpdateStatus&) = default;
};

// The five members in this order, absent values as null.
json::Value to_json(const CompanionUpdateStatus& status);

// Fetches the feed from feed_address() and compares its version with `current`, the running
// version. Never fails: a feed that cannot be used gives "unknown" with the reason.
CompanionUpdateStatus companion_update_check(std::string_view current);

} // namespace palvane::selfupdate
