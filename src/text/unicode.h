#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palvane::text {

// Removes leading and trailing characters with the Unicode White_Space property.
// The input is read as UTF-8; ill-formed bytes are kept as they are and are not white space.
std::string trim_white_space(std::string_view text);

// The fields between runs of White_Space characters, without empty ones; read as above.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Full Unicode lower-casing (root locale); ill-formed input is decoded lossily first.
std::string to_lower(std::string_view text);

} // namespace palvane::text
