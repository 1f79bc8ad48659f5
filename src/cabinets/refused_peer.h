#pragma once

#include "cabinets/address.h"
#include "net/http_types.h"

#include <optional>
#include <string>

namespace palvane::cabinets {

// The sentence for a request to `cabinet` that was never sent, because another user's program
// (or one whose user could not be told) held the other end of its connection; nothing for any
// other outcome.
std::optional<std::string> refused_peer_sentence(const net::NoResponse& failure,
                                                 const ApiAddress& cabinet);

} // namespace palvane::cabinets
