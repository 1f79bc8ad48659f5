#pragma once

#include "url/record.h"

#include <optional>
#include <string_view>

namespace palvane::url {

// The basic URL parser of the URL Standard (without a state override), over the
// bytes of `input`. Invalid UTF-8 is read as U+FFFD. nullopt means failure.
std::optional<UrlRecord> parse_url_record(std::string_view input, const UrlRecord* base);

} // namespace palvane::url
