#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// The whole body at `address`, refused once it is known to exceed `limit` bytes: by its declared
// length before the body is read, or as soon as more arrives.
std::expected<std::string, std::string> fetch_limited(std::string_view address,
                                                      std::uint64_t limit);

} // namespace palvane::coreinstall
