/*
 * Checks that an address is a cabinet API and, when a credential is given, that the credential is
 * accepted. Either way it produces a CabinetSnapshot. The /health reply decides whether this is a
 * cabinet: it must be an object with a boolean "ok" and a "storage" member. The sessions request
 * is made only when there is a credential, only its shape is checked, and its reply is then
 * discarded. Every failure goes through failed, which leaves health empty so that succeeded() is
 * false.
 */
#include "cabinets/probe.h"

#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"

#include <chrono>

namespace palvane::cabinets {
namespace {

using Clock = std::chrono::steady_clock;

CabinetSnapshot failed(std::string sentence) {
  return {.ok = false,
          .latency_ms = std::nullopt,
          .health = std::nullopt,
          .error = std::move(sentence)};
}

bool is_health_reply(const json::Value& reply) {
  if (!reply.is_object()) {
    return false;
  }
  const auto ok = reply.find("ok");
  return ok != reply.end() && ok->is_boolean() && reply.contains("storage");
}

bool is_sessions_reply(const json::Value& reply) {
  if (!reply.is_object()) {
    return false;
  }
  const auto data = reply.find("data");
  return data != reply.end() && data->is_array();
}

// One GET of `path` of the cabinet, with the credential applied.
std::expected<json::Value, std::string> get(const ApiAddress& address, std::string_view path,
                                            const std::optional<Credential>& credential) {
  // apply_credential can fail before anything is sent. Its sentence is passed on just like a
  // transport error.
  auto request = apply_credential(cabinet_request("GET", address, path), credential);
  if (!request) {
    return std::unexpected(std::move(request.error()));
  }
  return send_cabinet_request(*request, address);
}

} // namespace

CabinetSnapshot probe_cabinet(const ApiAddress& address,
                              const std::optional<Credential>& credential) {
  const auto started = Clock::now();
  auto health = get(address, core_api::health_path, credential);
  if (!health) {
    return failed(std::move(health.error()));
  }
  if (!is_health_reply(*health)) {
    return failed("This address is not a Palvane cabinet API.");
  }
  // Latency is measured after the health check and before the sessions request, so it covers only
  // the /health exchange and its checks.
  const auto latency =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);

  if (credential) {
    const auto sessions = get(address, core_api::sessions_probe_path, credential);
    if (!sessions) {
      return failed(sessions.error());
    }
    if (!is_sessions_reply(*sessions)) {
      return failed("The cabinet's authenticated API did not return the expected response.");
    }
  }
  // is_health_reply has already confirmed that "ok" exists and is a boolean. A false value still
  // gives a succeeded snapshot.
  const bool ok = (*health)["ok"].get<bool>();
  return {.ok = ok,
          .latency_ms = static_cast<std::uint64_t>(latency.count()),
          .health = std::move(*health),
          .error = std::nullopt};
}

json::Value to_json(const CabinetSnapshot& snapshot) {
  json::Value out = json::Value::object();
  out["ok"] = snapshot.ok;
  out["latencyMs"] = snapshot.latency_ms ? json::Value(*snapshot.latency_ms) : json::Value(nullptr);
  // A failed snapshot writes null for latency and health. A succeeded one writes null for error.
  out["health"] = snapshot.health ? *snapshot.health : json::Value(nullptr);
  out["error"] = snapshot.error ? json::Value(*snapshot.error) : json::Value(nullptr);
  return out;
}

} // namespace palvane::cabinets
