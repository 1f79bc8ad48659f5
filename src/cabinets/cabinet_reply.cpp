/*
 * Reads the outcome of a general cabinet request. An unsent request gives a refusal, timeout or
 * reach sentence, and a 2xx needs a complete strict-JSON body. Every other status maps to a fixed
 * sentence, so nothing from the reply is ever shown.
 */
#include "cabinets/cabinet_reply.h"

#include "cabinets/refused_peer.h"

namespace palvane::cabinets {

std::expected<json::Value, std::string> judge_cabinet_reply(const net::Outcome& outcome,
                                                            const ApiAddress& cabinet) {
  if (!outcome) {
    if (auto refused = refused_peer_sentence(outcome.error(), cabinet)) {
      return std::unexpected(std::move(*refused));
    }
    if (outcome.error().reason == net::NoResponse::Reason::timed_out) {
      return std::unexpected("Connection timed out.");
    }
    return std::unexpected(
        "Could not reach this cabinet. Check its address and network connection.");
  }
  const int status = outcome->status;
  if (status >= 200 && status <= 299) {
    // An incomplete body, or one that is not strict JSON, gets the same sentence as a server that
    // is not a cabinet.
    if (outcome->body.state == net::BodyState::complete) {
      if (auto value = json::parse_strict(outcome->body.bytes)) {
        return std::move(*value);
      }
    }
    return std::unexpected("The address did not return a Palvane JSON response.");
  }
  if (status == 401) {
    return std::unexpected("Authentication required or credentials rejected.");
  }
  if (status == 403) {
    return std::unexpected("This credential does not permit the requested action.");
  }
  if (status == 404) {
    return std::unexpected(
        "This service does not expose this feature at the supplied API address.");
  }
  // Requests are built not to follow redirects, so a 3xx arrives here as the result.
  if (status >= 300 && status <= 399) {
    return std::unexpected("This address redirects. Enter the final cabinet API address.");
  }
  return std::unexpected("The cabinet returned HTTP " + std::to_string(status) + ".");
}

} // namespace palvane::cabinets
