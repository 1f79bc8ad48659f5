#include "agents/toml_config.h"

#include "agents/toml_key_depth.h"

#include <optional>
#include <sstream>
#include <toml++/toml.h>

// Compiled header-only, the reader's check for non-ASCII white space would be built here, and in
// toml++ 3.3.0 it reaches __builtin_unreachable for most of U+00A1 to U+0499: keep the library.
static_assert(!TOML_HEADER_ONLY, "use the toml++ shared library, not the header-only form");

namespace palvane::agents {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Each piece ended by "\n" is a line, an empty one too, and so is a last piece without one.
std::size_t lines_before(std::string_view text, std::size_t offset) {
  const std::string_view head = text.substr(0, offset);
  std::size_t lines = 0;
  for (const char c : head) {
    lines += c == '\n' ? 1 : 0;
  }
  return head.empty() || head.back() == '\n' ? lines : lines + 1;
}

// The byte offset of a reader position: lines counted from 1, columns in characters from 1.
std::size_t offset_of(std::string_view text, const toml::source_position& position) {
  std::size_t offset = 0;
  for (toml::source_index line = 1; line < position.line; ++line) {
    const auto end = text.find('\n', offset);
    if (end == text.npos) {
      return text.size();
    }
    offset = end + 1;
  }
  for (toml::source_index column = 1;
       column < position.column && offset < text.size() && text[offset] != '\n'; ++column) {
    do {
      ++offset;
    } while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80);
  }
  return offset;
}

std::size_t error_line(std::string_view text, const toml::source_position& position) {
  if (!position) {
    return 0;
  }
  return lines_before(text, offset_of(text, position));
}

std::optional<json::Value> to_json_value(const toml::node& node, std::size_t depth);

std::optional<json::Value> table_to_json(const toml::table& table, std::size_t depth) {
  json::Value result = json::Value::object();
  for (const auto& [key, child] : table) {
    auto converted = to_json_value(child, depth + 1);
    if (!converted) {
      return std::nullopt;
    }
    result[std::string(key.str())] = std::move(*converted);
  }
  return result;
}

std::optional<json::Value> array_to_json(const toml::array& array, std::size_t depth) {
  json::Value result = json::Value::array();
  for (const toml::node& child : array) {
    auto converted = to_json_value(child, depth + 1);
    if (!converted) {
      return std::nullopt;
    }
    result.push_back(std::move(*converted));
  }
  return result;
}

template <typename Value> json::Value as_text(const Value& value) {
  std::ostringstream text;
  text << value;
  return json::Value(text.str());
}

// `depth` counts the open containers, the document's own table being the first; beyond
// json::max_depth the value would be one the strict JSON reader refuses.
std::optional<json::Value> to_json_value(const toml::node& node, std::size_t depth) {
  const bool container = node.is_table() || node.is_array();
  if (container && depth > json::max_depth) {
    return std::nullopt;
  }
  switch (node.type()) {
  case toml::node_type::table:
    return table_to_json(*node.as_table(), depth);
  case toml::node_type::array:
    return array_to_json(*node.as_array(), depth);
  case toml::node_type::string:
    return json::Value(node.as_string()->get());
  case toml::node_type::integer:
    return json::Value(node.as_integer()->get());
  case toml::node_type::floating_point:
    return json::Value(node.as_floating_point()->get());
  case toml::node_type::boolean:
    return json::Value(node.as_boolean()->get());
  case toml::node_type::date:
    return as_text(*node.as_date());
  case toml::node_type::time:
    return as_text(*node.as_time());
  case toml::node_type::date_time:
    return as_text(*node.as_date_time());
  case toml::node_type::none:
    break;
  }
  return std::nullopt;
}

} // namespace

std::expected<json::Value, TomlError> parse_toml_config(std::string_view text) {
  while (text.starts_with(byte_order_mark)) {
    text.remove_prefix(byte_order_mark.size());
  }
  if (const auto overlong = find_overlong_toml_key(text)) {
    return std::unexpected(TomlError{TomlError::Kind::syntax, lines_before(text, *overlong)});
  }
  toml::table document;
  try {
    document = toml::parse(text);
  } catch (const toml::parse_error& error) {
    return std::unexpected(
        TomlError{TomlError::Kind::syntax, error_line(text, error.source().begin)});
  }
  auto converted = to_json_value(document, 1);
  if (!converted) {
    return std::unexpected(TomlError{TomlError::Kind::conversion, 0});
  }
  return std::move(*converted);
}

} // namespace palvane::agents
