/*
 * Converts a Credential to and from JSON. It accepts either an object with named members or an
 * array of three elements in the order mode, username, secret. Both shapes go through build, which
 * checks that members are present before it checks their types, so the first problem found becomes
 * the error. Error texts name only JSON types and field names. to_json writes the object form with
 * all three members, and read_credential_text accepts that form back.
 */
#include "cabinets/credential.h"

namespace palvane::cabinets {
namespace {

// Names the JSON type only: the value itself may be a secret.
std::string_view type_name(const json::Value& value) {
  // Both integer kinds map to "integer". Every kind not listed here, object among them, is
  // reported as "map".
  switch (value.type()) {
  case json::Value::value_t::null:
    return "null";
  case json::Value::value_t::boolean:
    return "boolean";
  case json::Value::value_t::number_integer:
  case json::Value::value_t::number_unsigned:
    return "integer";
  case json::Value::value_t::number_float:
    return "floating point";
  case json::Value::value_t::string:
    return "string";
  case json::Value::value_t::array:
    return "sequence";
  default:
    return "map";
  }
}

std::unexpected<std::string> wrong_type(const json::Value& value, std::string_view field,
                                        std::string_view expected) {
  return std::unexpected("invalid type: " + std::string(type_name(value)) + ", expected " +
                         std::string(expected) + " for `" + std::string(field) + "`");
}

std::expected<std::string, std::string> read_text(const json::Value& value,
                                                  std::string_view field) {
  if (!value.is_string()) {
    return wrong_type(value, field, "a string");
  }
  return value.get<std::string>();
}

std::expected<std::optional<std::string>, std::string> read_username(const json::Value* value) {
  // A missing member and a null value both mean no username. So the object form may leave out
  // username, while mode and secret are required.
  if (value == nullptr || value->is_null()) {
    return std::optional<std::string>();
  }
  if (!value->is_string()) {
    return wrong_type(*value, "username", "a string or null");
  }
  return value->get<std::string>();
}

// Presence is checked before any type. For example, {"secret":1} reports the missing mode, not the
// wrong secret type. After that, types are checked in the order mode, username, secret.
std::expected<Credential, std::string> build(const json::Value* mode, const json::Value* username,
                                             const json::Value* secret) {
  if (mode == nullptr) {
    return std::unexpected("missing field `mode`");
  }
  if (secret == nullptr) {
    return std::unexpected("missing field `secret`");
  }
  auto read_mode = read_text(*mode, "mode");
  if (!read_mode) {
    return std::unexpected(read_mode.error());
  }
  auto read_user = read_username(username);
  if (!read_user) {
    return std::unexpected(read_user.error());
  }
  auto read_secret = read_text(*secret, "secret");
  if (!read_secret) {
    return std::unexpected(read_secret.error());
  }
  return Credential{std::move(*read_mode), std::move(*read_user), std::move(*read_secret)};
}

// The returned pointer points into object and is valid only while object lives. Null means the
// member is absent, which build tells apart from a member whose value is null.
const json::Value* member(const json::Value& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

} // namespace

std::expected<Credential, std::string> read_credential(const json::Value& value) {
  if (value.is_object()) {
    return build(member(value, "mode"), member(value, "username"), member(value, "secret"));
  }
  if (value.is_array()) {
    // An array of any other length is refused before its elements are read. For example,
    // ["basic","u"] gives "invalid length 2, ...".
    if (value.size() != 3) {
      return std::unexpected("invalid length " + std::to_string(value.size()) +
                             ", expected an array of 3 elements (mode, username, secret)");
    }
    // In the array form the username slot must be present, but it may be null.
    return build(&value[0], &value[1], &value[2]);
  }
  return std::unexpected("invalid type: " + std::string(type_name(value)) +
                         ", expected a Credential object");
}

std::expected<Credential, std::string> read_credential_text(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) {
    // The parser's own text may quote part of the input, and the input holds a secret.
    return std::unexpected("not a strict JSON text");
  }
  return read_credential(*value);
}

json::Value to_json(const Credential& credential) {
  json::Value out = json::Value::object();
  out["mode"] = credential.mode;
  // An empty username is written as null rather than left out, so the output always has three
  // members.
  out["username"] = credential.username ? json::Value(*credential.username) : json::Value(nullptr);
  out["secret"] = credential.secret;
  return out;
}

std::string to_compact_text(const Credential& credential) {
  return json::to_compact_text(to_json(credential));
}

} // namespace palvane::cabinets
