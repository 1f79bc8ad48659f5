#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// "v" and three dot-separated parts of 1 to 4 ASCII digits, as in v22.12.0.
bool is_node_version(std::string_view text);

// The checksum that a Node.js checksum list gives for `file_name`, in lower case: from the first
// line whose second field is the name and whose first is 64 hexadecimal digits.
std::optional<std::string> find_node_checksum(std::string_view list, std::string_view file_name);

} // namespace palvane::coreinstall
