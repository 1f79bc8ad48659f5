#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace palvane::shell {

// A fresh per-run key for the page's calls: 256 random bits as 64 lower-case hex digits.
std::expected<std::string, std::string> new_call_key();

// Compares in time that does not depend on where the texts differ.
bool same_call_key(std::string_view presented, std::string_view expected);

} // namespace palvane::shell
