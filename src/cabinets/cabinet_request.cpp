/*
 * Builds and sends cabinet HTTP requests. cabinet_request sets the time limit, turns off redirects
 * and the user agent, and keeps only 2xx bodies. apply_credential adds one authentication header,
 * and send_cabinet_request hands the client's outcome to judge_cabinet_reply. Callers build the
 * request, apply the credential, then send; the add-on sender replaces the body rule before
 * sending.
 */
#include "cabinets/cabinet_request.h"

#include "cabinets/cabinet_reply.h"
#include "cabinets/core_api.h"

namespace palvane::cabinets {

net::Request cabinet_request(std::string method, url::Url url) {
  net::Request request(std::move(method), std::move(url), cabinet_time_limit);
  request.follow_redirects = false;
  request.user_agent.reset();
  // Only a 2xx reply's body means anything; another's is never waited for.
  request.body_mode = net::KeepBody{cabinet_body_cap, [](int status) {
                                      return status >= 200 && status <= 299;
                                    }};
  return request;
}

net::Request cabinet_request(std::string method, const ApiAddress& address, std::string_view path) {
  // A normal address followed by one of our paths is always a URL.
  return cabinet_request(std::move(method),
                         url::Url::parse(address.text() + std::string(path)).value());
}

std::expected<net::Client, std::string> new_cabinet_client() {
  auto client = net::Client::create();
  if (!client) {
    return std::unexpected("Could not initialize a connection.");
  }
  return std::move(*client);
}

std::expected<net::Request, std::string>
apply_credential(net::Request request, const std::optional<Credential>& credential) {
  if (!credential) {
    // With no credential, the request is returned unchanged and carries no authentication header.
    return request;
  }
  const Credential& c = *credential;
  // An empty secret is refused for every mode, before the mode is looked at.
  if (c.secret.empty()) {
    return std::unexpected("Supply a token or password for the selected authentication method.");
  }
  if (c.mode == "basic") {
    // Only basic uses the username; a missing one is sent as empty.
    request.headers.set(std::string(core_api::authorization_header),
                        core_api::basic_authorization(c.username.value_or(""), c.secret));
  } else if (c.mode == "bearer") {
    request.headers.set(std::string(core_api::authorization_header),
                        core_api::bearer_authorization(c.secret));
  } else if (c.mode == "share") {
    // Share mode sends the raw secret in the client-token header, with no scheme prefix.
    request.headers.set(std::string(core_api::client_token_header), c.secret);
  } else {
    // An unknown mode gets the same sentence as an empty secret, and nothing is sent.
    return std::unexpected("Supply a token or password for the selected authentication method.");
  }
  return request;
}

std::expected<json::Value, std::string> send_cabinet_request(const net::Client& client,
                                                             const net::Request& request,
                                                             const ApiAddress& cabinet) {
  return judge_cabinet_reply(client.send(request), cabinet);
}

std::expected<json::Value, std::string> send_cabinet_request(const net::Request& request,
                                                             const ApiAddress& cabinet) {
  // A fresh client per call; a command sending several requests can pass one client to the other
  // overload.
  const auto client = new_cabinet_client();
  if (!client) {
    return std::unexpected(client.error());
  }
  return send_cabinet_request(*client, request, cabinet);
}

} // namespace palvane::cabinets
