#pragma once

#include "cabinets/credential.h"
#include "cabinets/probe.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Tries a new or edited connection. With keep_credentials the saved credential is used and
// `auth` is ignored; otherwise `auth` is used (a "pairing" one is first traded for a share
// token) and, once the probe succeeded, stored, or the saved one cleared when there is none.
// A failed probe rejects with its sentence and changes nothing in the store.
std::expected<CabinetSnapshot, std::string> connect_cabinet(std::string_view id,
                                                            std::string_view endpoint,
                                                            const std::optional<Credential>& auth,
                                                            bool keep_credentials);

// Probes a saved connection with its saved credential. Only a problem with the saved credential
// rejects; the cabinet's own problems are reported inside the snapshot.
std::expected<CabinetSnapshot, std::string> cabinet_snapshot(std::string_view id,
                                                             std::string_view endpoint);

} // namespace palvane::cabinets
