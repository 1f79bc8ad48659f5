#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace palvane::url {

// UTS 46 ToASCII with the URL Standard's options (CheckBidi, CheckJoiners,
// nontransitional, no STD3 rules, no hyphen or DNS length checks). `domain` is
// well-formed UTF-8. Returns nullopt on failure or when the result is empty.
std::optional<std::string> domain_to_ascii(std::string_view domain);

} // namespace palvane::url
