#pragma once

#include "cabinets/address.h"

#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// The address of a Core that this computer's updater may act on: the endpoint's normal form
// when its host is 127.0.0.1, localhost or [::1]. An address that is none gives its own
// sentence; another host gives the updater's.
std::expected<cabinets::LocalApiAddress, std::string> require_local_core(std::string_view endpoint);

} // namespace palvane::coreinstall
