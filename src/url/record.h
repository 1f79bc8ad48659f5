#pragma once

#include "url/scheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace palvane::url {

// The URL record the parser fills in. The host is kept in its serialised form:
// nothing here needs it in any other shape.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  // A list of segments, or one opaque path string (as in "mailto:x").
  std::variant<std::vector<std::string>, std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const { return is_special_scheme(scheme); }
  bool has_opaque_path() const { return std::holds_alternative<std::string>(path); }
  std::vector<std::string>& segments() { return std::get<std::vector<std::string>>(path); }
  const std::vector<std::string>& segments() const {
    return std::get<std::vector<std::string>>(path);
  }
};

} // namespace palvane::url
