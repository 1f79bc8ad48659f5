#pragma once

#include "url/url.h"

#include <string_view>

namespace palvane::testing {

// The URL of a text the test holds to be valid; one that is not throws, which fails the test.
inline url::Url parsed_url(std::string_view text) {
  return url::Url::parse(text).value();
}

} // namespace palvane::testing
