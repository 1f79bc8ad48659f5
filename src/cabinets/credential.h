#pragma once

#include "json/strict_json.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// How a cabinet connection authenticates. Stored modes are "basic", "bearer" and "share";
// "pairing" (the secret is the six-digit code) is only ever an input of connect_cabinet.
struct Credential {
  std::string mode;
  std::optional<std::string> username;
  std::string secret;

  bool operator==(const Credential&) const = default;
};

// Reads an object (members "mode", "username", "secret"; others skipped) or an array of exactly
// those three. The error describes what is wrong without quoting any value, so that no secret
// reaches a message. Duplicate members are refused by the strict text reader before this.
std::expected<Credential, std::string> read_credential(const json::Value& value);

// Reads a credential from its JSON text (strictly: a member given twice is invalid).
std::expected<Credential, std::string> read_credential_text(std::string_view text);

// {"mode":…,"username":…|null,"secret":…}, in that order.
json::Value to_json(const Credential& credential);
std::string to_compact_text(const Credential& credential);

} // namespace palvane::cabinets
