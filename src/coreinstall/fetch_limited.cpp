/*
 * Downloads a whole response body under a byte cap. Each way it can fail becomes one sentence that
 * names the address with its credentials removed.
 */
#include "coreinstall/fetch_limited.h"

#include "config/identity.h"
#include "net/client.h"
#include "net/redact.h"
#include "url/url.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace palvane::coreinstall {

std::expected<std::string, std::string> fetch_limited(std::string_view address,
                                                      std::uint64_t limit) {
  // All messages use this form, so credentials in the address never appear in an error.
  const std::string shown = net::without_credentials(address);
  auto url = url::Url::parse(address);
  if (!url) {
    return std::unexpected("Could not reach " + shown + ".");
  }
  // The client refuses a declared length over the cap before reading, and stops past it.
  auto sent = net::get_kept_body(std::move(*url), std::chrono::seconds(900),
                                 static_cast<std::size_t>(std::min<std::uint64_t>(
                                     limit, std::numeric_limits<std::size_t>::max())),
                                 config::user_agent);
  if (!sent) {
    return std::unexpected(sent.error());
  }
  net::Outcome& outcome = *sent;
  // A request that was sent but got no response is reported in the same way as an address that
  // cannot be parsed.
  if (!outcome) {
    return std::unexpected("Could not reach " + shown + ".");
  }
  // Only 2xx statuses give the body; any other status is named in the message.
  if (outcome->status < 200 || outcome->status > 299) {
    return std::unexpected(shown + " returned HTTP " + std::to_string(outcome->status) + ".");
  }
  switch (outcome->body.state) {
  case net::BodyState::complete:
    return std::move(outcome->body.bytes);
  case net::BodyState::too_long:
    return std::unexpected(shown + " is larger than expected.");
  // Any body state other than complete or too long is reported as an interrupted download.
  default:
    return std::unexpected("The download from " + shown + " was interrupted.");
  }
}

} // namespace palvane::coreinstall
