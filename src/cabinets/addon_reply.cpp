/*
 * Turns the result of an add-on request into a JSON value or a single sentence. Unlike the general
 * cabinet reading, it reads the body whatever the status and lets the add-on's own "error" string
 * explain a failure.
 */
#include "cabinets/addon_reply.h"

#include "cabinets/refused_peer.h"

namespace palvane::cabinets {
namespace {

json::Value body_value(const net::Body& body) {
  // Any body state other than complete gives null, as does text that fails strict parsing.
  if (body.state != net::BodyState::complete) {
    return nullptr;
  }
  auto value = json::parse_strict(body.bytes);
  return value ? std::move(*value) : json::Value(nullptr);
}

} // namespace

std::expected<json::Value, std::string> judge_addon_reply(const net::Outcome& outcome, bool listing,
                                                          const ApiAddress& cabinet) {
  if (!outcome) {
    if (auto refused = refused_peer_sentence(outcome.error(), cabinet)) {
      return std::unexpected(std::move(*refused));
    }
    if (outcome.error().reason == net::NoResponse::Reason::timed_out) {
      return std::unexpected("Connection timed out.");
    }
    return std::unexpected("Could not reach this cabinet.");
  }
  const int status = outcome->status;
  json::Value value = body_value(outcome->body);
  // A 409 is passed through with its body, like a 2xx, so the caller sees the cabinet's reply.
  if ((status >= 200 && status <= 299) || status == 409) {
    return value;
  }
  if (status == 401) {
    return std::unexpected("Authentication required or credentials rejected.");
  }
  if (status == 403) {
    return std::unexpected("Add-ons are managed on the computer that hosts this cabinet.");
  }
  if (status == 404 && listing) {
    return std::unexpected(
        "This Core does not manage add-ons yet. Update Palvane Core on that computer.");
  }
  // Reached only for statuses not handled above: for example, a 500 with {"error":"disk full"}
  // gives "disk full", and a 500 with no such string gives the HTTP sentence.
  if (value.is_object()) {
    const auto error = value.find("error");
    if (error != value.end() && error->is_string()) {
      return std::unexpected(error->get<std::string>());
    }
  }
  return std::unexpected("The cabinet returned HTTP " + std::to_string(status) + ".");
}

} // namespace palvane::cabinets
