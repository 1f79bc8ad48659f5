#include "selfupdate/fetch_feed.h"

#include "config/identity.h"
#include "net/client.h"
#include "selfupdate/feed_rules.h"

namespace palvane::selfupdate {

std::expected<Feed, std::string> fetch_feed(std::string_view address,
                                            std::chrono::milliseconds time_limit) {
  const auto client = net::Client::create();
  if (!client) {
    return std::unexpected(client.error());
  }
  net::Request request("GET", std::string(address), time_limit);
  request.user_agent = std::string(config::user_agent);
  request.body_mode = net::KeepBody{max_feed_bytes};
  const net::Outcome outcome = client->send(request);
  if (!outcome) {
    return std::unexpected("Could not reach the Companion update feed.");
  }
  if (outcome->status < 200 || outcome->status > 299) {
    return std::unexpected("The Companion update feed returned HTTP " +
                           std::to_string(outcome->status) + ".");
  }
  auto feed = outcome->body.state == net::BodyState::complete ? read_feed(outcome->body.bytes)
                                                              : std::nullopt;
  if (!feed) {
    return std::unexpected("The Companion update feed is not valid.");
  }
  if (auto valid = validate_feed(*feed, address); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::move(*feed);
}

} // namespace palvane::selfupdate
