#pragma once

#include "cabinets/address.h"
#include "cabinets/cabinet_id.h"
#include "cabinets/credential.h"
#include "platform/credential_store.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::cabinets {

// Every saved connection's credential lives in one store entry of this service, under the user
// text "<id>|<address in normal form>". Nothing is cached: each call reads the store afresh.
inline constexpr std::string_view credential_service = "Palvane Companion";

// The store entry of one saved connection.
std::expected<platform::CredentialEntry, std::string>
open_credential_entry(const CabinetId& id, const ApiAddress& address);

// Nothing when no entry is stored. An entry that is no Credential stays where it is.
std::expected<std::optional<Credential>, std::string>
load_saved_credential(const CabinetId& id, const ApiAddress& address);

// A saved connection's checked address and the credential saved for it, if any.
struct SavedConnection {
  ApiAddress address;
  std::optional<Credential> credential;
};

// Checks the address, then the id, then reads the store.
std::expected<SavedConnection, std::string> load_saved_connection(std::string_view id,
                                                                  std::string_view endpoint);

// Replaces whatever was stored for the connection.
std::expected<void, std::string> store_saved_credential(const CabinetId& id,
                                                        const ApiAddress& address,
                                                        const Credential& credential);

// Removing an entry that is not there succeeds. The two differ only in their failure sentence:
// clearing is part of a connect, deleting is the user forgetting a cabinet.
std::expected<void, std::string> clear_saved_credential(const CabinetId& id,
                                                        const ApiAddress& address);
std::expected<void, std::string> delete_saved_credential(const CabinetId& id,
                                                         const ApiAddress& address);

} // namespace palvane::cabinets
