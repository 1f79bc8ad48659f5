/*
 * Checks whether an address answers GET /health with a 2xx status, and reports a label and the
 * time until the response head arrived. A failure to create the client, to parse the URL, or to
 * get any response all become "Offline" with no latency.
 */
#include "cabinets/health_probe.h"

#include "cabinets/core_api.h"
#include "net/client.h"
#include "url/url.h"

#include <chrono>

namespace palvane::cabinets {

HealthCheck palvane_health(std::string_view endpoint) {
  const auto started = std::chrono::steady_clock::now();

  std::string address(endpoint);
  while (address.ends_with('/')) {
    address.pop_back();
  }
  // The text is extended, not the path: a query in the address gets "/health" appended to it.
  address += core_api::health_path;

  const auto client = net::Client::create();
  auto url = url::Url::parse(address);
  if (!client || !url) {
    return {.ok = false, .latency_ms = std::nullopt, .label = "Offline"};
  }
  net::Request request("GET", std::move(*url), std::chrono::seconds(5));
  request.body_mode = net::HeadOnly{};
  const net::Outcome outcome = client->send(request);
  if (!outcome) {
    return {.ok = false, .latency_ms = std::nullopt, .label = "Offline"};
  }
  // The clock starts before the client is created and the URL is parsed, so this setup is counted
  // in the latency.
  const auto latency =
      std::chrono::duration_cast<std::chrono::milliseconds>(outcome->head_arrived - started);
  // A reply outside 200–299, such as 503, still reports its latency, but with the label
  // "Unavailable".
  const bool ok = outcome->status >= 200 && outcome->status <= 299;
  return {.ok = ok,
          .latency_ms = static_cast<std::uint64_t>(latency.count()),
          .label = ok ? "Connected" : "Unavailable"};
}

json::Value to_json(const HealthCheck& check) {
  json::Value out = json::Value::object();
  out["ok"] = check.ok;
  out["latencyMs"] = check.latency_ms ? json::Value(*check.latency_ms) : json::Value(nullptr);
  out["label"] = check.label;
  return out;
}

} // namespace palvane::cabinets
