#pragma once

#include "selfupdate/feed.h"
#include "url/url.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// The largest executable a feed may offer: 128 MiB.
inline constexpr std::uint64_t max_download_size = 128ull * 1024 * 1024;

// The ASCII serialisation of the address's origin ("null" for an opaque one, such as a file
// address); nothing when the text is no absolute URL.
std::optional<std::string> origin_of(std::string_view address);

// The rules a fetched feed must pass before anything acts on it, in order; the error is the
// sentence of the first that fails.
std::expected<void, std::string> validate_feed(const Feed& feed, std::string_view feed_address);

// Where the download may come from, for its address and every address it is redirected to: over
// https unless the feed is on this computer, and from the feed's own origin. The sentence when not.
std::optional<std::string> refuse_download_address(const url::Url& download,
                                                   std::string_view feed_address);

} // namespace palvane::selfupdate
