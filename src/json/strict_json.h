#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace palvane::json {

using Value = nlohmann::ordered_json;

inline constexpr std::size_t max_depth = 128;

// Reads one JSON text strictly: a duplicate member name, nesting deeper than max_depth, a leading
// byte-order mark, a NUL byte or anything but JSON white space around the value is an error.
// Member order is kept. The error is a one-line description of what is wrong and where; control
// characters from the input appear in it as JSON escapes ("\n", "\u001b") and bytes that are not
// UTF-8 as "\xff", and a quoted member name is written as a JSON string.
std::expected<Value, std::string> parse_strict(std::string_view text);

// The same, but a repeated member name is an error only for `unique_names` in the outermost
// object; any other member may repeat, anywhere, and its last value counts. For documents whose
// reader looks at a few named members and ignores the rest.
std::expected<Value, std::string> parse_strict(std::string_view text,
                                               std::span<const std::string_view> unique_names);

// Reads a document the way the common readers do, which keep the last value of a repeated member
// name (in the member's first place); everything else is as strict as parse_strict. For files
// that another program reads that way, so that what it accepts is accepted here too.
std::expected<Value, std::string> parse_last_member_wins(std::string_view text);

// Compact serialisation with members in their order; invalid UTF-8 in strings becomes U+FFFD.
std::string to_compact_text(const Value& value);

} // namespace palvane::json
