#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace palvane::url {

// Parses the host text of an authority and returns its serialisation: a
// lower-case ASCII domain, dotted-decimal IPv4, bracketed IPv6, or (when
// `special` is false) a percent-encoded opaque host. nullopt on failure.
// `input` is well-formed UTF-8.
std::optional<std::string> parse_host(std::string_view input, bool special);

} // namespace palvane::url
