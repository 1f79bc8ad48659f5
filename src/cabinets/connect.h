#pragma once

#include "cabinets/credential.h"
#include "cabinets/probe.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Tries a new or edited connection. With keep_credentials the saved credential is used and
// `auth` is ignored (the id and then the address are checked first); otherwise `auth` is used
// (a "pairing" one is first traded for a share token, its code checked before the address)
// and, once the probe succeeded, stored, or the saved one cleared when there is none; the id is
// only checked then. A failed probe rejects with its sentence and changes nothing in the store.
std::expected<CabinetSnapshot, std::string> connect_cabinet(std::string_view id,
                                                            std::string_view endpoint,
                                                            const std::optional<Credential>& auth,
                                                            bool keep_credentials);

// Probes a saved connection with its saved credential. Only a problem with the id, the address
// or the saved credential rejects; the cabinet's own problems are reported inside the snapshot.
std::expected<CabinetSnapshot, std::string> cabinet_snapshot(std::string_view id,
                                                             std::string_view endpoint);

// Removes a saved connection's credential; the id is checked before the address.
std::expected<void, std::string> forget_cabinet(std::string_view id, std::string_view endpoint);

} // namespace palvane::cabinets
