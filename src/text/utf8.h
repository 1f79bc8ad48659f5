#pragma once

#include <string>
#include <string_view>

namespace palvane::text {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8, replacing each maximal ill-formed subsequence with U+FFFD, as browsers do.
std::string lossy_utf8(std::string_view bytes);

} // namespace palvane::text
