/*
 * Queries, starts and stops sharing on the local cabinet API. It sends GET, POST or DELETE to
 * /sharing and returns the reply's "data" member. The three public commands check the address with
 * LocalApiAddress once, in sharing_command. start_sharing checks the minutes range before that, so
 * a bad duration is reported even when the address is also bad.
 */
#include "cabinets/sharing.h"

#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"
#include "cabinets/json_body.h"

namespace palvane::cabinets {

std::expected<json::Value, std::string> sharing_request(const LocalApiAddress& core,
                                                        std::string_view method,
                                                        std::optional<std::uint8_t> minutes) {
  net::Request request =
      cabinet_request(std::string(method), core.address(), core_api::sharing_path);
  // Only a call that passes minutes (start_sharing's POST) gets a body, {"minutes": n}. GET and
  // DELETE send none.
  if (minutes) {
    set_json_body(request, json::Value{{"minutes", static_cast<unsigned>(*minutes)}});
  }
  auto reply = send_cabinet_request(request, core.address());
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  // Any object with a "data" member passes, whatever that member's type, and its value is returned
  // as it is.
  if (!reply->is_object() || !reply->contains("data")) {
    return std::unexpected("Palvane returned an invalid sharing response.");
  }
  return (*reply)["data"];
}

namespace {

// The sharing commands' entry: the address is checked here, once.
std::expected<json::Value, std::string> sharing_command(std::string_view endpoint,
                                                        std::string_view method,
                                                        std::optional<std::uint8_t> minutes) {
  const auto core = LocalApiAddress::parse(endpoint);
  if (!core) {
    return std::unexpected(core.error());
  }
  return sharing_request(*core, method, minutes);
}

} // namespace

std::expected<json::Value, std::string> sharing_status(std::string_view endpoint) {
  return sharing_command(endpoint, "GET", std::nullopt);
}

std::expected<json::Value, std::string> start_sharing(std::string_view endpoint,
                                                      std::uint8_t minutes) {
  // This check runs before the address is parsed, so an out-of-range duration is reported first.
  if (minutes < sharing_minutes_min || minutes > sharing_minutes_max) {
    return std::unexpected("Sharing duration must be between 1 and 60 minutes.");
  }
  return sharing_command(endpoint, "POST", minutes);
}

std::expected<json::Value, std::string> stop_sharing(std::string_view endpoint) {
  return sharing_command(endpoint, "DELETE", std::nullopt);
}

} // namespace palvane::cabinets
