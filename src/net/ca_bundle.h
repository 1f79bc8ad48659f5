#pragma once

#include <string_view>

namespace palvane::net {

// The trusted root certificates in PEM, embedded at build time from Debian's ca-certificates
// (defined in the generated gen/ca_bundle.cpp).
extern const std::string_view ca_bundle_pem;

} // namespace palvane::net
