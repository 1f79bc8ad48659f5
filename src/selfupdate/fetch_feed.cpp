/*
 * Fetches the update feed with a size cap, reads it with read_feed and checks it with
 * validate_feed against the address it came from. Each failure becomes a sentence for the user.
 */
#include "selfupdate/fetch_feed.h"

#include "config/identity.h"
#include "net/client.h"
#include "selfupdate/feed_rules.h"
#include "url/url.h"

namespace palvane::selfupdate {

std::expected<Feed, std::string> fetch_feed(std::string_view address,
                                            std::chrono::milliseconds time_limit) {
  constexpr std::string_view unreachable = "Could not reach the Companion update feed.";
  auto url = url::Url::parse(address);
  // An address that does not parse is reported as unreachable.
  if (!url) {
    return std::unexpected(std::string(unreachable));
  }
  const auto sent =
      net::get_kept_body(std::move(*url), time_limit, max_feed_bytes, config::user_agent);
  if (!sent) {
    // The client's own error text is passed on unchanged.
    return std::unexpected(sent.error());
  }
  const net::Outcome& outcome = *sent;
  if (!outcome) {
    return std::unexpected(std::string(unreachable));
  }
  // A 404, for example, gives "The Companion update feed returned HTTP 404."
  if (outcome->status < 200 || outcome->status > 299) {
    return std::unexpected("The Companion update feed returned HTTP " +
                           std::to_string(outcome->status) + ".");
  }
  // A body that was not read completely, such as one past max_feed_bytes, is not parsed and counts
  // as invalid.
  auto feed = outcome->body.state == net::BodyState::complete ? read_feed(outcome->body.bytes)
                                                              : std::nullopt;
  if (!feed) {
    return std::unexpected("The Companion update feed is not valid.");
  }
  // The download address is judged against the feed's own address.
  if (auto valid = validate_feed(*feed, address); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::move(*feed);
}

} // namespace palvane::selfupdate
