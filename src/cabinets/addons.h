#pragma once

#include "json/strict_json.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// The device an add-on install may ask for: "cpu", "gpu" or "auto", exactly; anything else is
// dropped, so the cabinet chooses for itself.
std::optional<std::string_view> accept_addon_device(const std::optional<std::string>& device);

// "list" reads a cabinet's add-ons with its saved credential; "install" and "disable" switch one
// on Core on this PC only, without a credential. The cabinet's reply is handed back as it came
// (null when it is no JSON); a 409 counts as success.
std::expected<json::Value, std::string>
cabinet_addons(std::string_view id, std::string_view endpoint, std::string_view action,
               const std::optional<std::string>& addon, const std::optional<std::string>& device);

} // namespace palvane::cabinets
