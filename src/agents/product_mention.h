#pragma once

#include <string_view>

namespace palvane::agents {

// Whether the text, lower-cased by the full Unicode rules, contains "palvane".
bool mentions_palvane(std::string_view text);

} // namespace palvane::agents
