#pragma once

#include "cabinets/credential.h"

#include "json/strict_json.h"
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace palvane::shell {

enum class ArgType {
  text,               // a string
  optional_text,      // a string, or null or missing (= none)
  yes_no,             // true or false
  unsigned_8,         // an integer from 0 to 255
  credential_or_null, // a Credential, or null or missing (= none)
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// A command's arguments after they were read and checked against its specs.
class Arguments {
public:
  using Value = std::variant<std::string, std::optional<std::string>, bool, std::uint8_t,
                             std::optional<cabinets::Credential>>;

  const std::string& text(std::string_view key) const;
  const std::optional<std::string>& optional_text(std::string_view key) const;
  bool yes_no(std::string_view key) const;
  std::uint8_t unsigned_8(std::string_view key) const;
  const std::optional<cabinets::Credential>& credential(std::string_view key) const;

private:
  friend std::expected<Arguments, std::string>
  read_arguments(std::string_view command, std::span<const ArgSpec> specs, const json::Value& args);
  const Value& at(std::string_view key) const;

  std::map<std::string, Value, std::less<>> values_;
};

// Reads the specs' keys from the call's JSON object, in spec order; the first missing or mistyped
// argument gives the shell's "invalid args …" text. Keys no spec names are ignored.
std::expected<Arguments, std::string>
read_arguments(std::string_view command, std::span<const ArgSpec> specs, const json::Value& args);

} // namespace palvane::shell
