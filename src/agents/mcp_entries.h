#pragma once

#include "json/strict_json.h"
#include <cstdint>
#include <string_view>

namespace palvane::agents {

// The enabled product entries in the document's member `key` (such as "mcpServers"): an entry
// counts when its name mentions the product or its "command" text contains "palvane-mcp", and
// neither "enabled": false nor "disabled": true switches it off.
std::uint64_t count_palvane_entries(const json::Value& document, std::string_view key);

} // namespace palvane::agents
