#pragma once

#include "url/url.h"

#include "json/strict_json.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// The address of one Tabulet: the cabinet address (normal form), "/tabulet" and the name as one
// percent-encoded path segment, as the URL parser writes it ("." and ".." add no segment).
// An address that does not parse gives the address sentence.
std::expected<url::Url, std::string> tabulet_address(std::string_view address,
                                                     std::string_view name);

// "list", "schema" and "rebuild" of a cabinet's Tabulets, always with the saved credential; the
// reply's JSON is handed back as it came.
std::expected<json::Value, std::string> cabinet_tabulet(std::string_view id,
                                                        std::string_view endpoint,
                                                        std::string_view action,
                                                        const std::optional<std::string>& name);

} // namespace palvane::cabinets
