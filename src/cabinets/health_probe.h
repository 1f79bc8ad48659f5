#pragma once

#include "json/strict_json.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

struct HealthCheck {
  bool ok = false;
  std::optional<std::uint64_t> latency_ms;
  std::string label;
};

// Asks `endpoint` + "/health" for its status only: never a body, a credential or a failure.
HealthCheck palvane_health(std::string_view endpoint);

json::Value to_json(const HealthCheck& check);

} // namespace palvane::cabinets
