#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace palvane::agents {

// The TOML reader builds one table per part of a dotted key and walks the result recursively,
// so a key of hundreds of thousands of parts overflows the stack. Keys in real configuration
// files have a handful of parts; more than this is refused before the text reaches the reader.
inline constexpr std::size_t max_toml_key_parts = 32;

// The offset of the first dot that gives a key (a table header's or a key/value pair's) more
// than max_toml_key_parts parts, if there is one. Only strings and comments are lexed: a dot
// inside them is text, and a value never holds more than one bare dot (a float or a time).
std::optional<std::size_t> find_overlong_toml_key(std::string_view text);

} // namespace palvane::agents
