#include "shell/arguments.h"

#include <fmt/format.h>
#include <stdexcept>

namespace palvane::shell {
namespace {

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

std::string invalid_type(const json::Value& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_found(value), expected);
}

std::expected<Arguments::Value, std::string> read_one(ArgType type, const json::Value* value) {
  switch (type) {
  case ArgType::text:
    if (value->is_string()) {
      return value->get<std::string>();
    }
    return std::unexpected(invalid_type(*value, "a string"));
  case ArgType::optional_text:
    if (value == nullptr || value->is_null()) {
      return std::optional<std::string>();
    }
    if (value->is_string()) {
      return std::optional<std::string>(value->get<std::string>());
    }
    return std::unexpected(invalid_type(*value, "a string or null"));
  case ArgType::yes_no:
    if (value->is_boolean()) {
      return value->get<bool>();
    }
    return std::unexpected(invalid_type(*value, "a boolean"));
  case ArgType::unsigned_8:
    if (value->is_number_unsigned() || value->is_number_integer()) {
      if (value->is_number_unsigned() && value->get<std::uint64_t>() <= 255) {
        return static_cast<std::uint8_t>(value->get<std::uint64_t>());
      }
      return std::unexpected(fmt::format(
          "invalid value: integer `{}`, expected an integer from 0 to 255", value->dump()));
    }
    return std::unexpected(invalid_type(*value, "an integer from 0 to 255"));
  case ArgType::credential_or_null: {
    if (value == nullptr || value->is_null()) {
      return std::optional<cabinets::Credential>();
    }
    auto credential = cabinets::read_credential(*value);
    if (!credential) {
      return std::unexpected(std::move(credential.error()));
    }
    return std::optional<cabinets::Credential>(std::move(*credential));
  }
  }
  throw std::logic_error("unknown argument type");
}

bool may_be_missing(ArgType type) {
  return type == ArgType::optional_text || type == ArgType::credential_or_null;
}

} // namespace

std::expected<Arguments, std::string>
read_arguments(std::string_view command, std::span<const ArgSpec> specs, const json::Value& args) {
  Arguments result;
  for (const ArgSpec& spec : specs) {
    const json::Value* value = nullptr;
    if (args.is_object()) {
      if (auto found = args.find(spec.key); found != args.end()) {
        value = &*found;
      }
    }
    const auto invalid = [&](std::string_view reason) {
      return std::unexpected(
          fmt::format("invalid args `{}` for command `{}`: {}", spec.key, command, reason));
    };
    if (value == nullptr && !may_be_missing(spec.type)) {
      return invalid(fmt::format("command {} missing required key {}", command, spec.key));
    }
    auto read = read_one(spec.type, value);
    if (!read) {
      return invalid(read.error());
    }
    result.values_.emplace(std::string(spec.key), std::move(*read));
  }
  return result;
}

const Arguments::Value& Arguments::at(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) {
    throw std::logic_error(fmt::format("argument {} was not declared", key));
  }
  return found->second;
}

const std::string& Arguments::text(std::string_view key) const {
  return std::get<std::string>(at(key));
}

const std::optional<std::string>& Arguments::optional_text(std::string_view key) const {
  return std::get<std::optional<std::string>>(at(key));
}

bool Arguments::yes_no(std::string_view key) const {
  return std::get<bool>(at(key));
}

std::uint8_t Arguments::unsigned_8(std::string_view key) const {
  return std::get<std::uint8_t>(at(key));
}

const std::optional<cabinets::Credential>& Arguments::credential(std::string_view key) const {
  return std::get<std::optional<cabinets::Credential>>(at(key));
}

} // namespace palvane::shell
