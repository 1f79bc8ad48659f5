/*
 * Reads, writes and removes one Windows Credential Manager entry per saved connection. Each entry
 * is keyed by the service and "<id>|<address>" and holds the credential's compact JSON text. Every
 * operation opens the entry anew through open_credential_entry. A missing entry counts as empty
 * when loading and as done when removing. Other store failures become fixed sentences for the
 * user, and the store's own detail is dropped.
 */
#include "cabinets/saved_credentials.h"

namespace palvane::cabinets {
namespace {

std::expected<void, std::string> remove_entry(const CabinetId& id, const ApiAddress& address,
                                              std::string_view failure) {
  auto entry = open_credential_entry(id, address);
  if (!entry) {
    return std::unexpected(std::move(entry.error()));
  }
  const auto removed = entry->remove();
  // no_entry counts as done, so clearing or forgetting twice succeeds. Any other error returns the
  // caller's sentence instead of the store's.
  if (!removed && removed.error().kind != platform::CredentialStoreError::Kind::no_entry) {
    return std::unexpected(std::string(failure));
  }
  return {};
}

} // namespace

std::expected<platform::CredentialEntry, std::string>
open_credential_entry(const CabinetId& id, const ApiAddress& address) {
  auto entry =
      platform::CredentialEntry::open(credential_service, id.text() + "|" + address.text());
  if (!entry) {
    return std::unexpected("Windows Credential Manager is unavailable.");
  }
  return std::move(*entry);
}

std::expected<std::optional<Credential>, std::string>
load_saved_credential(const CabinetId& id, const ApiAddress& address) {
  auto entry = open_credential_entry(id, address);
  if (!entry) {
    return std::unexpected(std::move(entry.error()));
  }
  const auto secret = entry->get_secret();
  if (!secret) {
    if (secret.error().kind == platform::CredentialStoreError::Kind::no_entry) {
      return std::optional<Credential>();
    }
    return std::unexpected("Windows Credential Manager could not read this cabinet's credentials.");
  }
  // The parse error is replaced with a fixed sentence rather than passed on.
  auto credential = read_credential_text(*secret);
  if (!credential) {
    return std::unexpected("Saved credentials could not be read. Reconnect this cabinet.");
  }
  return std::optional<Credential>(std::move(*credential));
}

std::expected<SavedConnection, std::string> load_saved_connection(std::string_view id,
                                                                  std::string_view endpoint) {
  // Unlike named_connection in connect.cpp, this checks the address before the id, so with both
  // bad the address error wins.
  auto address = ApiAddress::parse(endpoint);
  if (!address) {
    return std::unexpected(std::move(address.error()));
  }
  const auto checked_id = CabinetId::parse(id);
  if (!checked_id) {
    return std::unexpected(checked_id.error());
  }
  auto saved = load_saved_credential(*checked_id, *address);
  if (!saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return SavedConnection{std::move(*address), std::move(*saved)};
}

std::expected<void, std::string> store_saved_credential(const CabinetId& id,
                                                        const ApiAddress& address,
                                                        const Credential& credential) {
  auto entry = open_credential_entry(id, address);
  if (!entry) {
    return std::unexpected(std::move(entry.error()));
  }
  // The credential is stored as compact JSON, which read_credential_text in load_saved_credential
  // parses back.
  if (!entry->set_secret(to_compact_text(credential))) {
    return std::unexpected("Windows Credential Manager could not save the credentials.");
  }
  return {};
}

std::expected<void, std::string> clear_saved_credential(const CabinetId& id,
                                                        const ApiAddress& address) {
  return remove_entry(id, address, "Could not clear saved credentials.");
}

std::expected<void, std::string> delete_saved_credential(const CabinetId& id,
                                                         const ApiAddress& address) {
  return remove_entry(id, address, "Could not remove the saved credential.");
}

} // namespace palvane::cabinets
