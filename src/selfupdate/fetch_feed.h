#pragma once

#include "selfupdate/feed.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// The limit for the whole feed request, from connecting until the body has been read.
inline constexpr std::chrono::milliseconds feed_time_limit = std::chrono::seconds(15);
// A feed is a few hundred bytes; anything longer is refused as not valid.
inline constexpr std::size_t max_feed_bytes = 1024 * 1024;

// Fetches the feed at `address`, reads it and checks it; the error is the sentence shown.
std::expected<Feed, std::string> fetch_feed(std::string_view address,
                                            std::chrono::milliseconds time_limit = feed_time_limit);

} // namespace palvane::selfupdate
