#pragma once

#include <string_view>

namespace palvane::config {

// The bytes of icons/icon.ico, embedded by the build.
extern const std::string_view application_icon_ico;

} // namespace palvane::config
