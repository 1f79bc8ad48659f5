#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::selfupdate {

// What the update feed offers: one Companion version and its executable.
struct Feed {
  std::string version;
  std::string notes; // "" when the feed gives none
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;

  friend bool operator==(const Feed&, const Feed&) = default;
};

// Reads exactly one JSON value in UTF-8: an object with the five members (notes may be left out,
// other members are ignored even when repeated) or an array of the five values in order. Nothing
// when any rule is broken.
std::optional<Feed> read_feed(std::string_view text);

} // namespace palvane::selfupdate
