#pragma once

#include "json/strict_json.h"
#include <cstddef>
#include <expected>
#include <string_view>

namespace palvane::agents {

struct TomlError {
  enum class Kind {
    syntax,     // the text is no TOML the reader accepts
    conversion, // the document does not fit the JSON value type (nested too deep)
  };
  Kind kind = Kind::syntax;
  // For a syntax error: the lines before the error's start, counted as a line iterator counts
  // them, so an error inside line k gives k and one at the very start of line k gives k - 1;
  // 0 when the error carries no position.
  std::size_t line = 0;
};

// Drops every byte-order mark at the start, reads the rest as TOML and converts the document
// into a JSON value: tables become objects, arrays arrays, and strings, integers, floats and
// booleans their JSON kinds; dates and times become their TOML text.
std::expected<json::Value, TomlError> parse_toml_config(std::string_view text);

} // namespace palvane::agents
