#include "cabinets/sharing.h"

#include "cabinets/address.h"
#include "cabinets/cabinet_request.h"
#include "cabinets/core_api.h"
#include "cabinets/json_body.h"

namespace palvane::cabinets {

std::expected<json::Value, std::string> sharing_request(std::string_view address,
                                                        std::string_view method,
                                                        std::optional<std::uint8_t> minutes) {
  auto local = require_local_api_address(address);
  if (!local) {
    return std::unexpected(std::move(local.error()));
  }
  auto client = new_cabinet_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  net::Request request =
      client->request(std::string(method), *local + std::string(core_api::sharing_path));
  if (minutes) {
    set_json_body(request, json::Value{{"minutes", static_cast<unsigned>(*minutes)}});
  }
  auto reply = send_cabinet_request(*client, request);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  if (!reply->is_object() || !reply->contains("data")) {
    return std::unexpected("Palvane returned an invalid sharing response.");
  }
  return (*reply)["data"];
}

std::expected<json::Value, std::string> sharing_status(std::string_view endpoint) {
  return sharing_request(endpoint, "GET", std::nullopt);
}

std::expected<json::Value, std::string> start_sharing(std::string_view endpoint,
                                                      std::uint8_t minutes) {
  if (minutes < sharing_minutes_min || minutes > sharing_minutes_max) {
    return std::unexpected("Sharing duration must be between 1 and 60 minutes.");
  }
  return sharing_request(endpoint, "POST", minutes);
}

std::expected<json::Value, std::string> stop_sharing(std::string_view endpoint) {
  return sharing_request(endpoint, "DELETE", std::nullopt);
}

} // namespace palvane::cabinets
