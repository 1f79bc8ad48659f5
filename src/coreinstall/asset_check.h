#pragma once

#include "coreinstall/release_manifest.h"

#include <expected>
#include <string>

namespace palvane::coreinstall {

// The checks an asset passes before anything is fetched from its address: hosted below the
// release channel, a plain zip name, a size within bounds and a well-formed checksum. The
// channel address is read afresh from the environment.
std::expected<void, std::string> validate_core_asset(const Asset& asset);

} // namespace palvane::coreinstall
