#pragma once

#include "config/build_settings.h"

#include <string>
#include <string_view>

namespace palvane::selfupdate {

// The built-in feed: "/companion/latest.json" on the maker's web site.
inline constexpr std::string_view default_feed_url = config::companion_feed_url;

// PALVANE_COMPANION_FEED when it is set to a non-empty Unicode text, exactly as set (not
// trimmed); otherwise the built-in feed. Read afresh on every call.
std::string feed_address();

} // namespace palvane::selfupdate
