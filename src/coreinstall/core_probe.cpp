/*
 * Reads Core's version from its health endpoint and polls for it. probe_core_version sends one GET
 * to the base address plus /health, with redirects refused and the kept body capped. It accepts
 * only a 2xx reply whose whole body arrived and parses as a JSON object with a string "version".
 * wait_for_core repeats that probe, sleeping kWaitInterval after each miss.
 */
#include "coreinstall/core_probe.h"

#include "net/client.h"
#include "url/url.h"

#include "json/strict_json.h"
#include <thread>

namespace palvane::coreinstall {

namespace {

constexpr std::string_view kHealthPath = "/health";

} // namespace

std::optional<std::string> probe_core_version(std::string_view base_address) {
  const auto client = net::Client::create();
  auto address = url::Url::parse(std::string(base_address) + std::string(kHealthPath));
  if (!client || !address) {
    return std::nullopt;
  }
  net::Request request("GET", std::move(*address), kProbeTimeLimit);
  request.follow_redirects = false;
  request.body_mode = net::KeepBody{kHealthBodyCap};
  const net::Outcome outcome = client->send(request);
  // A reply longer than kHealthBodyCap does not end complete, so it fails here instead of being
  // parsed in part.
  if (!outcome || outcome->status < 200 || outcome->status > 299 ||
      outcome->body.state != net::BodyState::complete) {
    return std::nullopt;
  }
  const auto reply = json::parse_strict(outcome->body.bytes);
  if (!reply || !reply->is_object()) {
    return std::nullopt;
  }
  const auto version = reply->find("version");
  if (version == reply->end() || !version->is_string()) {
    return std::nullopt;
  }
  return version->get<std::string>();
}

std::optional<std::string> wait_for_core(const std::optional<std::string>& expected,
                                         std::chrono::milliseconds limit,
                                         std::string_view base_address) {
  const auto start = std::chrono::steady_clock::now();
  // Example: a 2000 ms limit with probes that fail at once starts probes near 0, 750 and 1500 ms;
  // the check near 2250 ms ends the loop.
  while (std::chrono::steady_clock::now() - start < limit) {
    auto version = probe_core_version(base_address);
    // Exact text: another version, newer or older, is waited for like silence.
    if (version && (!expected || *version == *expected)) {
      return version;
    }
    std::this_thread::sleep_for(kWaitInterval);
  }
  return std::nullopt;
}

} // namespace palvane::coreinstall
