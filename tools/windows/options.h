#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace palvane::tools {

// Options of the form "/NAME value" or "/FLAG", in any order and any letter case, each at most
// once. Anything not listed is refused.
class Options {
public:
  struct Spec {
    std::string_view name; // lower case, with its "/"
    bool takes_value;
  };

  Options(std::span<const std::string> arguments, std::span<const Spec> specs);

  bool has(std::string_view name) const { return values_.contains(std::string(name)); }
  // The value of an option that must be present.
  const std::string& required(std::string_view name) const;
  std::optional<std::string> optional(std::string_view name) const;

private:
  std::map<std::string, std::string> values_;
};

} // namespace palvane::tools
