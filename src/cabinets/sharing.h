#pragma once

#include "cabinets/address.h"

#include "json/strict_json.h"
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Sharing may be opened for this many minutes at most, and at least one.
inline constexpr std::uint8_t sharing_minutes_min = 1;
inline constexpr std::uint8_t sharing_minutes_max = 60;

// The one request behind the sharing commands: `method` on "/sharing" of Core on this PC, without
// a credential, with {"minutes":N} when minutes are given. Gives the reply's "data" as it stands.
std::expected<json::Value, std::string> sharing_request(const LocalApiAddress& core,
                                                        std::string_view method,
                                                        std::optional<std::uint8_t> minutes);

std::expected<json::Value, std::string> sharing_status(std::string_view endpoint);
// The duration is checked before the address is looked at.
std::expected<json::Value, std::string> start_sharing(std::string_view endpoint,
                                                      std::uint8_t minutes);
std::expected<json::Value, std::string> stop_sharing(std::string_view endpoint);

} // namespace palvane::cabinets
