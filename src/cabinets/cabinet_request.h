#pragma once

#include "cabinets/address.h"
#include "cabinets/credential.h"
#include "net/client.h"
#include "url/url.h"

#include "json/strict_json.h"
#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// A cabinet request may take this long in all, from connecting until the body has been read.
inline constexpr std::chrono::seconds cabinet_time_limit{12};
// A longer reply body counts as no Palvane JSON reply.
inline constexpr std::size_t cabinet_body_cap = 16 * 1024 * 1024;

// A request for `url`, built from a cabinet address: the whole-request limit, redirects never
// followed (a 3xx is the result), no user agent.
net::Request cabinet_request(std::string method, url::Url url);
// A request for `path` (one of core_api's) of the cabinet at `address`.
net::Request cabinet_request(std::string method, const ApiAddress& address, std::string_view path);

// The HTTP client for one command's cabinet requests.
std::expected<net::Client, std::string> new_cabinet_client();

// Adds the credential's header ("basic", "bearer" or "share" with a non-empty secret); no
// credential leaves the request as it is. Anything else is refused before anything is sent.
std::expected<net::Request, std::string>
apply_credential(net::Request request, const std::optional<Credential>& credential);

// Sends the request to the cabinet at `cabinet` and gives the 2xx reply's JSON value, or the
// sentence for what happened.
std::expected<json::Value, std::string> send_cabinet_request(const net::Client& client,
                                                             const net::Request& request,
                                                             const ApiAddress& cabinet);
// The same on a client of its own.
std::expected<json::Value, std::string> send_cabinet_request(const net::Request& request,
                                                             const ApiAddress& cabinet);

} // namespace palvane::cabinets
