/*
 * Turns a Tabulet action and an optional Tabulet name into one request to a saved cabinet, and
 * sends it. cabinet_tabulet loads the saved connection and a client. When a name is given, it
 * builds that Tabulet's URL with tabulet_address. tabulet_request then picks the method, path and
 * body for the action. The JSON body and the saved credential are attached before sending. Each
 * step's error text is returned as it came and stops the steps after it.
 */
#include "cabinets/tabulets.h"

#include "cabinets/address.h"
#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"
#include "cabinets/json_body.h"
#include "cabinets/saved_credentials.h"
#include "url/url.h"

namespace palvane::cabinets {
namespace {

constexpr const char* choose_tabulet = "Choose a Tabulet.";

// What tabulet_request chooses: the request without its body, and the JSON body to attach
// afterwards when there is one.
struct TabuletRequest {
  net::Request request;
  std::optional<json::Value> body;
};

// Takes the Tabulet URL by value, so the caller's URL keeps its path; a Tabulet URL ending in
// /notes gives one ending in /notes/schema.
url::Url below(url::Url tabulet, std::string_view segment) {
  tabulet.push_path_segment(segment);
  return tabulet;
}

std::expected<TabuletRequest, std::string> tabulet_request(const ApiAddress& address,
                                                           std::string_view action,
                                                           const std::optional<url::Url>& tabulet) {
  // list needs no name. schema and rebuild need one and fail with choose_tabulet before any
  // request is built.
  if (action == "list") {
    return TabuletRequest{cabinet_request("GET", address, core_api::tabulet_path), std::nullopt};
  }
  if (action == "schema" || action == "rebuild") {
    if (!tabulet) {
      return std::unexpected(choose_tabulet);
    }
    if (action == "schema") {
      return TabuletRequest{cabinet_request("GET", below(*tabulet, "schema")), std::nullopt};
    }
    // rebuild posts {"wait":false} to the Tabulet's index path.
    return TabuletRequest{cabinet_request("POST", below(*tabulet, "index")),
                          json::Value{{"wait", false}}};
  }
  return std::unexpected("Unknown Tabulet action.");
}

} // namespace

std::expected<url::Url, std::string> tabulet_address(std::string_view address,
                                                     std::string_view name) {
  // The added slash leaves an empty last path segment, which pop_if_empty drops before the name is
  // pushed as one segment.
  auto url = url::Url::parse(std::string(address) + std::string(core_api::tabulet_path) + "/");
  if (!url) {
    return std::unexpected("Enter a valid cabinet API address.");
  }
  url->pop_if_empty();
  url->push_path_segment(name);
  return std::move(*url);
}

std::expected<json::Value, std::string> cabinet_tabulet(std::string_view id,
                                                        std::string_view endpoint,
                                                        std::string_view action,
                                                        const std::optional<std::string>& name) {
  const auto saved = load_saved_connection(id, endpoint);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  const auto client = new_cabinet_client();
  if (!client) {
    return std::unexpected(client.error());
  }
  // When a name is given, its URL is built even for list, which does not use it; a failure while
  // building it still ends the call.
  std::optional<url::Url> tabulet;
  if (name) {
    auto built = tabulet_address(saved->address.text(), *name);
    if (!built) {
      return std::unexpected(std::move(built.error()));
    }
    tabulet = std::move(*built);
  }
  auto wanted = tabulet_request(saved->address, action, tabulet);
  if (!wanted) {
    return std::unexpected(std::move(wanted.error()));
  }
  // The body is set on the moved-out request before apply_credential, so the credential is applied
  // to the finished request.
  net::Request request = std::move(wanted->request);
  if (wanted->body) {
    set_json_body(request, *wanted->body);
  }
  auto authenticated = apply_credential(std::move(request), saved->credential);
  if (!authenticated) {
    return std::unexpected(std::move(authenticated.error()));
  }
  return send_cabinet_request(*client, *authenticated, saved->address);
}

} // namespace palvane::cabinets
