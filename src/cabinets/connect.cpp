/*
 * Connects to a cabinet, probes a saved connection, or forgets one, by combining the id and
 * address checks with pairing, probing and the credential store. connect_cabinet either reuses the
 * stored credential or tries the supplied one. Only the second path writes to the store, and only
 * after probe_for_connect has reported success. named_connection checks the id and then the
 * address, and cabinet_snapshot and forget_cabinet both use it, so the same bad input gives the
 * same first error from each. Nothing is kept here between calls: the only lasting state is the
 * credential store entry for each id and address.
 */
#include "cabinets/connect.h"

#include "cabinets/pairing.h"
#include "cabinets/saved_credentials.h"

namespace palvane::cabinets {
namespace {

// The connection commands name a saved connection by its id first, so they check it before the
// address (the add-on and Tabulet commands check the address first).
struct NamedConnection {
  CabinetId id;
  ApiAddress address;
};

// The id is checked before the address, so when both are invalid the id's error is the one
// returned. Each error is moved out unchanged.
std::expected<NamedConnection, std::string> named_connection(std::string_view id,
                                                             std::string_view endpoint) {
  auto checked_id = CabinetId::parse(id);
  if (!checked_id) {
    return std::unexpected(std::move(checked_id.error()));
  }
  auto address = ApiAddress::parse(endpoint);
  if (!address) {
    return std::unexpected(std::move(address.error()));
  }
  return NamedConnection{std::move(*checked_id), std::move(*address)};
}

std::expected<SavedConnection, std::string> load_named_connection(std::string_view id,
                                                                  std::string_view endpoint) {
  auto connection = named_connection(id, endpoint);
  if (!connection) {
    return std::unexpected(std::move(connection.error()));
  }
  // An absent store entry is not an error here. saved then holds an empty optional, and the
  // callers treat it differently: a saved connect rejects it, while a snapshot probes without any
  // credential.
  auto saved = load_saved_credential(connection->id, connection->address);
  if (!saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return SavedConnection{std::move(connection->address), std::move(*saved)};
}

// A connect rejects a failed probe with its sentence.
std::expected<CabinetSnapshot, std::string>
probe_for_connect(const ApiAddress& address, const std::optional<Credential>& credential) {
  CabinetSnapshot snapshot = probe_cabinet(address, credential);
  if (!snapshot.succeeded()) {
    // Every snapshot that probe_cabinet returns without health carries error, so this reject holds
    // the probe's own sentence.
    return std::unexpected(snapshot.error.value_or(""));
  }
  return snapshot;
}

std::expected<CabinetSnapshot, std::string>
connect_with_saved_credential(std::string_view id, std::string_view endpoint) {
  const auto saved = load_named_connection(id, endpoint);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  // A valid id and address with no stored entry land here rather than in load_named_connection,
  // which treats an absent entry as success.
  if (!saved->credential) {
    return std::unexpected("The saved credential is missing. Enter it again to reconnect.");
  }
  return probe_for_connect(saved->address, saved->credential);
}

std::expected<CabinetSnapshot, std::string>
connect_with_new_credential(std::string_view id, std::string_view endpoint,
                            const std::optional<Credential>& auth) {
  std::optional<PairingCode> code;
  // Only a "pairing" auth is parsed as a code, and this happens before the address is parsed, so a
  // malformed code is reported even when the endpoint is also bad. All other modes pass through
  // untouched.
  if (auth && auth->mode == "pairing") {
    auto parsed = PairingCode::parse(auth->secret);
    if (!parsed) {
      return std::unexpected(std::move(parsed.error()));
    }
    code = std::move(*parsed);
  }
  const auto address = ApiAddress::parse(endpoint);
  if (!address) {
    return std::unexpected(address.error());
  }
  // This starts as the caller's auth, which may be empty. A pairing replaces it with the share
  // token, so the stored mode becomes "share" and never "pairing".
  std::optional<Credential> credential = auth;
  if (code) {
    auto paired = pair_with_cabinet(*address, *code);
    if (!paired) {
      return std::unexpected(std::move(paired.error()));
    }
    credential = std::move(*paired);
  }
  // The probe, and any pairing, runs before the id is checked, so the cabinet is contacted even
  // when the id later proves invalid.
  auto snapshot = probe_for_connect(*address, credential);
  if (!snapshot) {
    return snapshot;
  }
  // Only a connection that works is saved, so a bad id shows only now.
  const auto checked_id = CabinetId::parse(id);
  if (!checked_id) {
    return std::unexpected(checked_id.error());
  }
  // With no credential, any earlier entry is removed, so a later saved connect finds nothing. With
  // a credential, the entry is overwritten.
  const auto saved = credential ? store_saved_credential(*checked_id, *address, *credential)
                                : clear_saved_credential(*checked_id, *address);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  return snapshot;
}

} // namespace

std::expected<CabinetSnapshot, std::string> connect_cabinet(std::string_view id,
                                                            std::string_view endpoint,
                                                            const std::optional<Credential>& auth,
                                                            bool keep_credentials) {
  if (keep_credentials) {
    return connect_with_saved_credential(id, endpoint);
  }
  return connect_with_new_credential(id, endpoint, auth);
}

std::expected<CabinetSnapshot, std::string> cabinet_snapshot(std::string_view id,
                                                             std::string_view endpoint) {
  const auto saved = load_named_connection(id, endpoint);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  // The snapshot is returned as a value even when the probe failed, unlike in connect. A missing
  // saved credential means /health is probed without authentication.
  return probe_cabinet(saved->address, saved->credential);
}

std::expected<void, std::string> forget_cabinet(std::string_view id, std::string_view endpoint) {
  const auto connection = named_connection(id, endpoint);
  if (!connection) {
    return std::unexpected(connection.error());
  }
  // An absent entry counts as success here.
  return delete_saved_credential(connection->id, connection->address);
}

} // namespace palvane::cabinets
