#include "cabinets/connect.h"

#include "cabinets/pairing.h"
#include "cabinets/saved_credentials.h"

namespace palvane::cabinets {
namespace {

std::expected<std::optional<Credential>, std::string>
credential_for_connect(std::string_view id, std::string_view endpoint,
                       const std::optional<Credential>& auth, bool keep_credentials) {
  if (keep_credentials) {
    auto saved = load_saved_credential(id, endpoint);
    if (saved && !*saved) {
      return std::unexpected("The saved credential is missing. Enter it again to reconnect.");
    }
    return saved;
  }
  if (auth && auth->mode == "pairing") {
    auto paired = pair_with_cabinet(endpoint, auth->secret);
    if (!paired) {
      return std::unexpected(std::move(paired.error()));
    }
    return std::optional<Credential>(std::move(*paired));
  }
  return auth;
}

} // namespace

std::expected<CabinetSnapshot, std::string> connect_cabinet(std::string_view id,
                                                            std::string_view endpoint,
                                                            const std::optional<Credential>& auth,
                                                            bool keep_credentials) {
  const auto credential = credential_for_connect(id, endpoint, auth, keep_credentials);
  if (!credential) {
    return std::unexpected(credential.error());
  }
  CabinetSnapshot snapshot = probe_cabinet(endpoint, *credential);
  if (!snapshot.succeeded()) {
    return std::unexpected(snapshot.error.value_or(""));
  }
  if (!keep_credentials) {
    const auto saved = *credential ? store_saved_credential(id, endpoint, **credential)
                                   : clear_saved_credential(id, endpoint);
    if (!saved) {
      return std::unexpected(saved.error());
    }
  }
  return snapshot;
}

std::expected<CabinetSnapshot, std::string> cabinet_snapshot(std::string_view id,
                                                             std::string_view endpoint) {
  const auto saved = load_saved_credential(id, endpoint);
  if (!saved) {
    return std::unexpected(saved.error());
  }
  return probe_cabinet(endpoint, *saved);
}

} // namespace palvane::cabinets
