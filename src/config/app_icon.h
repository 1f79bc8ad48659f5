#pragma once

#include <string_view>

namespace palvane::config {

// The application icon as a PNG with alpha, taken from the same icon file as the executable's
// icon resource: the smallest of its sizes (16, 24, 32, 48, 64, 256) that is at least `pixels`
// square, or the largest when none is.
std::string_view application_icon_png(int pixels);

} // namespace palvane::config
