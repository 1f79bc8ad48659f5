/*
 * Picks the feed address: PALVANE_COMPANION_FEED when set and non-empty, else the built-in URL.
 */
#include "selfupdate/feed_address.h"

#include "platform/env.h"

namespace palvane::selfupdate {

std::string feed_address() {
  auto address = platform::env_text("PALVANE_COMPANION_FEED");
  if (address && !address->empty()) {
    return std::move(*address);
  }
  return std::string(default_feed_url);
}

} // namespace palvane::selfupdate
