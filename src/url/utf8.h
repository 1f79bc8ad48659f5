#pragma once

#include <string>
#include <string_view>

namespace palvane::url {

// Returns the bytes with every ill-formed UTF-8 sequence replaced by U+FFFD, the
// way the Encoding Standard's UTF-8 decoder does (one U+FFFD per maximal subpart).
// Well-formed input comes back unchanged.
std::string to_well_formed_utf8(std::string_view bytes);

} // namespace palvane::url
