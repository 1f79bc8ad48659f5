#pragma once

#include "cabinets/credential.h"
#include "net/client.h"

#include "json/strict_json.h"
#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

namespace palvane::cabinets {

// A cabinet request may take this long in all, from connecting until the body has been read.
inline constexpr std::chrono::seconds cabinet_time_limit{12};
// A longer reply body counts as no Palvane JSON reply.
inline constexpr std::size_t cabinet_body_cap = 16 * 1024 * 1024;

// An HTTP client for one command's cabinet requests: the whole-request limit, redirects never
// followed (a 3xx is the result), no user agent.
class CabinetClient {
public:
  explicit CabinetClient(net::Client client) : client_(std::move(client)) {}

  // A request to `url` with the cabinet client's settings.
  net::Request request(std::string method, std::string url) const;

  const net::Client& http() const { return client_; }

private:
  net::Client client_;
};

std::expected<CabinetClient, std::string> new_cabinet_client();

// Adds the credential's header ("basic", "bearer" or "share" with a non-empty secret); no
// credential leaves the request as it is. Anything else is refused before anything is sent.
std::expected<net::Request, std::string>
apply_credential(net::Request request, const std::optional<Credential>& credential);

// Sends the request and gives the 2xx reply's JSON value, or the sentence for what happened.
std::expected<json::Value, std::string> send_cabinet_request(const CabinetClient& client,
                                                             const net::Request& request);

} // namespace palvane::cabinets
