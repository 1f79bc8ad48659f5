#pragma once

#include "json/strict_json.h"
#include <optional>
#include <string>
#include <utility>

namespace palvane::coreinstall {

// Whether the Core on this PC can be updated, as the Settings page shows it; also the answer of
// an update apply.
struct CoreUpdateStatus {
  // A record with only its word and sentence.
  CoreUpdateStatus(std::string status, std::string detail)
      : status(std::move(status)), detail(std::move(detail)) {}

  std::string status;
  std::optional<std::string> installed; // as the running Core reports it
  std::optional<std::string> latest;    // as the release channel publishes it
  std::optional<std::string> notes;     // none when the channel gives none or ""
  std::string detail;
  std::optional<std::string> location; // the folder Core runs from, as display text

  friend bool operator==(const CoreUpdateStatus&, const CoreUpdateStatus&) = default;
};

// {"status", "installed", "latest", "notes", "detail", "location"}, in that order, absent
// values as null.
json::Value to_json(const CoreUpdateStatus& status);

} // namespace palvane::coreinstall
