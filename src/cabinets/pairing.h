#pragma once

#include "cabinets/credential.h"

#include <expected>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Trades the six-digit code shown on the sharing computer for a share token: POST /pair with
// the code in its header, no body and no credential. The code is checked before anything else.
std::expected<Credential, std::string> pair_with_cabinet(std::string_view address,
                                                         std::string_view code);

} // namespace palvane::cabinets
