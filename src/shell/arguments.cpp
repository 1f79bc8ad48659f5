/*
 * Turns a command call's JSON arguments into typed values. Each Arg pairs a key with a reader.
 * argument_value finds the key and supplies a shared null for keys that may be missing; the reader
 * converts the value; and invalid_argument wraps any complaint in the frame that names the key and
 * the command. Type complaints follow the pattern "invalid type: found, expected wanted", with the
 * found part from describe_found.
 */
#include "shell/arguments.h"

#include <fmt/format.h>

namespace palvane::shell {
namespace {

// Names the found value's JSON kind along with its text; for example, true gives "boolean `true`".
// The default case covers objects and any other kind, and all of them are reported as "map".
std::string describe_found(const json::Value& value) {
  switch (value.type()) {
  case json::Value::value_t::null:
    return "null";
  case json::Value::value_t::boolean:
    return fmt::format("boolean `{}`", value.get<bool>());
  case json::Value::value_t::number_integer:
  case json::Value::value_t::number_unsigned:
    return fmt::format("integer `{}`", value.dump());
  case json::Value::value_t::number_float:
    return fmt::format("floating point `{}`", value.dump());
  case json::Value::value_t::string:
    return fmt::format("string {}", json::to_compact_text(value));
  case json::Value::value_t::array:
    return "sequence";
  default:
    return "map";
  }
}

std::unexpected<std::string> invalid_type(const json::Value& value, std::string_view expected) {
  return std::unexpected(
      fmt::format("invalid type: {}, expected {}", describe_found(value), expected));
}

std::expected<std::string, std::string> read_text(const json::Value& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  return invalid_type(value, "a string");
}

std::expected<std::optional<std::string>, std::string>
read_optional_text(const json::Value& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  if (value.is_string()) {
    return value.get<std::string>();
  }
  return invalid_type(value, "a string or null");
}

std::expected<bool, std::string> read_yes_no(const json::Value& value) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  return invalid_type(value, "a boolean");
}

std::expected<std::uint8_t, std::string> read_unsigned_8(const json::Value& value) {
  // Both JSON integer kinds pass this test; floats, strings and every other kind are a type error.
  if (!value.is_number_unsigned() && !value.is_number_integer()) {
    return invalid_type(value, "an integer from 0 to 255");
  }
  // A value held as number_integer is refused here even when it is small. For example, -1 gives
  // the invalid value message, and so does an unsigned 300 because it is over 255.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255) {
    return static_cast<std::uint8_t>(value.get<std::uint64_t>());
  }
  return std::unexpected(
      fmt::format("invalid value: integer `{}`, expected an integer from 0 to 255", value.dump()));
}

} // namespace

namespace arg {

Arg<std::string> text(std::string_view key) {
  return {key, read_text};
}

Arg<std::optional<std::string>> optional_text(std::string_view key) {
  // The third field lets a missing key be read as null, which read_optional_text turns into none.
  return {key, read_optional_text, true};
}

Arg<bool> yes_no(std::string_view key) {
  return {key, read_yes_no};
}

Arg<std::uint8_t> unsigned_8(std::string_view key) {
  return {key, read_unsigned_8};
}

} // namespace arg

namespace detail {

std::expected<const json::Value*, std::string> argument_value(std::string_view command,
                                                              const json::Value& args,
                                                              std::string_view key,
                                                              bool may_be_missing) {
  if (args.is_object()) {
    // Arguments that are not an object, such as an array, are treated as having no keys at all.
    if (const auto found = args.find(key); found != args.end()) {
      return &*found;
    }
  }
  if (may_be_missing) {
    // One static null is shared by every call, so the pointer returned stays valid after this
    // function returns; a pointer to a local would not.
    static const json::Value null_value;
    return &null_value;
  }
  // The reason repeats the command and key inside the frame, for example "invalid args `name` for
  // command `open`: command open missing required key name".
  return std::unexpected(invalid_argument(
      command, key, fmt::format("command {} missing required key {}", command, key)));
}

std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

} // namespace detail

} // namespace palvane::shell
