#pragma once

#include "config/identity_values.h"

#include <string_view>

namespace palvane::config {

inline constexpr std::string_view product_name = PALVANE_PRODUCT_NAME;
// The running version; the project version in CMakeLists.txt is its only source.
inline constexpr std::string_view version = PALVANE_VERSION;
// Keys the single-instance guard.
inline constexpr std::string_view identifier = PALVANE_IDENTIFIER;
inline constexpr std::string_view authors = PALVANE_AUTHORS;
inline constexpr std::string_view description = PALVANE_DESCRIPTION;
// Sent with the Companion's own downloads: release channels, runtimes and update feeds.
inline constexpr std::string_view user_agent = "Palvane Companion";

} // namespace palvane::config
