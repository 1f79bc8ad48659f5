#pragma once

#include "cabinets/address.h"
#include "cabinets/credential.h"

#include "json/strict_json.h"
#include <cstdint>
#include <optional>
#include <string>

namespace palvane::cabinets {

// What a probe found. A success carries the /health reply (whose "ok" may still be false); a
// failure carries its sentence and nothing else.
struct CabinetSnapshot {
  bool ok = false;
  std::optional<std::uint64_t> latency_ms;
  std::optional<json::Value> health;
  std::optional<std::string> error;

  bool succeeded() const { return health.has_value(); }
};

// GET /health (with the credential's header, if any), and with a credential also an
// authenticated GET /sessions?limit=1. Never fails: a failure is a snapshot with its sentence.
CabinetSnapshot probe_cabinet(const ApiAddress& address,
                              const std::optional<Credential>& credential);

// {"ok","latencyMs","health","error"}, all four always, in that order.
json::Value to_json(const CabinetSnapshot& snapshot);

} // namespace palvane::cabinets
