/*
 * Checks six-digit pairing codes and trades one with a cabinet for a share-token credential. A
 * PairingCode can only be built through parse, so pair_with_cabinet always receives a checked
 * code. The reply must be an object with a string "token" of at least 33 bytes. Anything else is
 * rejected with one fixed sentence.
 */
#include "cabinets/pairing.h"

#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"

#include <algorithm>

namespace palvane::cabinets {
namespace {

// Tokens are longer than any guessable code; a short one is no share token.
constexpr std::size_t min_token_bytes = 33;

bool is_pairing_code(std::string_view code) {
  // Only the ASCII digits '0' to '9' are accepted. For example, "12345" (five digits) and "12a456"
  // both fail.
  return code.size() == 6 && std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::expected<PairingCode, std::string> PairingCode::parse(std::string_view code) {
  if (!is_pairing_code(code)) {
    return std::unexpected("Enter the six-digit code shown on the other computer.");
  }
  return PairingCode(std::string(code));
}

std::expected<Credential, std::string> pair_with_cabinet(const ApiAddress& address,
                                                         const PairingCode& code) {
  net::Request request = cabinet_request("POST", address, core_api::pair_path);
  request.headers.set(std::string(core_api::share_code_header), code.text());
  auto reply = send_cabinet_request(request, address);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  // find is called only on an object. Otherwise end() is used in its place, so the single check
  // below rejects every bad shape.
  const auto token = reply->is_object() ? reply->find("token") : reply->end();
  if (!reply->is_object() || token == reply->end() || !token->is_string() ||
      token->get_ref<const std::string&>().size() < min_token_bytes) {
    return std::unexpected("The cabinet returned an invalid pairing credential.");
  }
  return Credential{.mode = "share", .username = std::nullopt, .secret = token->get<std::string>()};
}

} // namespace palvane::cabinets
