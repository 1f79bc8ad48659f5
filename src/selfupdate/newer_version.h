#pragma once

#include <optional>
#include <string_view>

namespace palvane::selfupdate {

// Whether version text a is newer than b by the version rules; nothing when either does not parse.
std::optional<bool> is_newer_version(std::string_view a, std::string_view b);

} // namespace palvane::selfupdate
