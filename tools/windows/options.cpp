/*
 * Options reads a flat argument list against a table of Specs. Names are matched after lowering
 * them with ascii_lower, and each may appear only once. A value-taking option consumes the next
 * argument, and a flag stores "". required and optional then look up the map by exact name, so
 * they find only lower-case names.
 */
#include "options.h"

#include "support.h"

namespace palvane::tools {

Options::Options(std::span<const std::string> arguments, std::span<const Spec> specs) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string name = ascii_lower(arguments[i]);
    const Spec* spec = nullptr;
    // If the table holds a name twice, the later Spec wins.
    for (const Spec& candidate : specs) {
      if (candidate.name == name) {
        spec = &candidate;
      }
    }
    if (spec == nullptr) {
      refuse("unexpected argument " + arguments[i]);
    }
    if (values_.contains(name)) {
      refuse("option " + arguments[i] + " given twice");
    }
    if (spec->takes_value) {
      if (i + 1 >= arguments.size()) {
        refuse("option " + arguments[i] + " needs a value");
      }
      // Advancing i keeps the value from being read as an option, even when it starts with a dash.
      values_[name] = arguments[++i];
    } else {
      values_[name] = "";
    }
  }
}

// Refuses when the name is absent, rather than returning an empty value.
const std::string& Options::required(std::string_view name) const {
  const auto found = values_.find(std::string(name));
  if (found == values_.end()) {
    refuse("option " + std::string(name) + " is required here");
  }
  return found->second;
}

std::optional<std::string> Options::optional(std::string_view name) const {
  const auto found = values_.find(std::string(name));
  return found == values_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace palvane::tools
