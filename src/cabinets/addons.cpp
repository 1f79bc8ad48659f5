/*
 * Runs the add-on commands. "list" loads the saved connection, adds its credential and sends a
 * GET. "install" and "disable" accept only a lower-case id and an address on this PC, and POST to
 * the add-on's action path with an optional device but no credential. Both go through one sender,
 * which keeps the reply body for the statuses whose meaning needs it and reads the reply by the
 * add-on rules.
 */
#include "cabinets/addons.h"

#include "cabinets/addon_reply.h"
#include "cabinets/address.h"
#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"
#include "cabinets/json_body.h"
#include "cabinets/saved_credentials.h"

#include <algorithm>

namespace palvane::cabinets {
namespace {

// The id becomes a path segment, so only these characters may reach the address.
bool is_addon_id(std::string_view addon) {
  // An empty id is refused; for example, "ocr-2" passes, while "OCR" or "a/b" gives "Unknown
  // add-on."
  return !addon.empty() && std::ranges::all_of(addon, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::expected<json::Value, std::string> send_addon_request(net::Request request, bool listing,
                                                           const ApiAddress& cabinet) {
  // Each request gets a new client; if one cannot be created, its sentence is returned.
  const auto client = new_cabinet_client();
  if (!client) {
    return std::unexpected(client.error());
  }
  // Any reply may carry the add-on's own error text, except those answered by status alone.
  request.body_mode =
      net::KeepBody{cabinet_body_cap, [listing](int status) {
                      // Statuses answered by status alone have their bodies skipped; a 409, a 2xx
                      // or any other error status keeps its body.
                      return status != 401 && status != 403 && !(status == 404 && listing);
                    }};
  return judge_addon_reply(client->send(request), listing, cabinet);
}

std::expected<json::Value, std::string> switch_addon(std::string_view endpoint,
                                                     std::string_view action,
                                                     const std::optional<std::string>& addon,
                                                     const std::optional<std::string>& device) {
  if (!addon) {
    return std::unexpected("Choose an add-on.");
  }
  // The id is checked before the address, so a bad id is reported even for a remote endpoint.
  if (!is_addon_id(*addon)) {
    return std::unexpected("Unknown add-on.");
  }
  const auto core = require_local_for_addons(LocalApiAddress::parse(endpoint));
  if (!core) {
    return std::unexpected(core.error());
  }
  net::Request request =
      cabinet_request("POST", core->address(), core_api::addon_action_path(*addon, action));
  json::Value body = json::Value::object();
  // A missing or unrecognised device sends {} with no "device" member, leaving the choice to the
  // cabinet.
  if (const auto chosen = accept_addon_device(device)) {
    body["device"] = std::string(*chosen);
  }
  set_json_body(request, body);
  // Not a listing, so a 404 here gives the add-on's "error" text or the HTTP sentence.
  return send_addon_request(request, false, core->address());
}

std::expected<json::Value, std::string> list_addons(std::string_view id,
                                                    std::string_view endpoint) {
  const auto saved = load_saved_connection(id, endpoint);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  auto request = apply_credential(cabinet_request("GET", saved->address, core_api::addons_path),
                                  saved->credential);
  if (!request) {
    return std::unexpected(std::move(request.error()));
  }
  return send_addon_request(*request, true, saved->address);
}

} // namespace

std::optional<std::string_view> accept_addon_device(const std::optional<std::string>& device) {
  // The match is exact and case-sensitive, so "GPU" or " cpu" is dropped.
  for (std::string_view known : {"cpu", "gpu", "auto"}) {
    if (device == known) {
      return known;
    }
  }
  return std::nullopt;
}

std::expected<json::Value, std::string>
cabinet_addons(std::string_view id, std::string_view endpoint, std::string_view action,
               const std::optional<std::string>& addon, const std::optional<std::string>& device) {
  // The id is used only by "list"; install and disable go by the endpoint alone.
  if (action == "install" || action == "disable") {
    return switch_addon(endpoint, action, addon, device);
  }
  if (action == "list") {
    return list_addons(id, endpoint);
  }
  return std::unexpected("Unknown add-on action.");
}

} // namespace palvane::cabinets
