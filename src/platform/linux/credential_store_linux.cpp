// The credential store on the Secret Service (libsecret). Entries carry the attributes "service"
// and "user" and are looked up without a schema, so an entry is named by those two texts alone,
// as a Windows generic credential is by its target name.
#include "platform/credential_store.h"
#include "text/utf8.h"

#include <libsecret/secret.h>
#include <memory>

namespace palvane::platform {
namespace {

constexpr std::string_view text_content_type = "text/plain";

struct FreeError {
  void operator()(GError* error) const { g_error_free(error); }
};
struct FreeTable {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct FreeValue {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct FreeItems {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
struct FreeObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};

using Error = std::unique_ptr<GError, FreeError>;

CredentialStoreError failure(std::string description) {
  return {CredentialStoreError::Kind::failed, std::move(description)};
}

CredentialStoreError store_failure(std::string_view doing, GError* raw) {
  const Error error{raw};
  return failure(std::string("The Secret Service could not ") + std::string(doing) + ": " +
                 (error ? error->message : "no reason given"));
}

bool is_text(std::string_view text) {
  return text::is_valid_utf8(text) && text.find('\0') == std::string_view::npos;
}

// Code units the text takes in UTF-16; the text is well-formed UTF-8.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) {
      units += byte >= 0xF0 ? 2 : 1; // a four-byte sequence needs a surrogate pair
    }
  }
  return units;
}

// The attribute table refers to the entry's texts; it must not outlive them.
std::unique_ptr<GHashTable, FreeTable> attributes_of(const CredentialEntry& entry) {
  std::unique_ptr<GHashTable, FreeTable> table{g_hash_table_new(g_str_hash, g_str_equal)};
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(entry.service().c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("user"),
                      const_cast<char*>(entry.user().c_str()));
  return table;
}

using Items = std::unique_ptr<GList, FreeItems>;

// Every item with the entry's attributes, unlocked, with its secret loaded. None is no_entry. An
// item that stays locked (the keyring could not be unlocked without a prompt) is a failure, not
// an absence: the entry is there but cannot be read.
std::expected<Items, CredentialStoreError> find_items(const CredentialEntry& entry) {
  GError* raw = nullptr;
  const std::unique_ptr<SecretService, FreeObject> service{
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw)};
  if (!service) {
    return std::unexpected(store_failure("be reached", raw));
  }
  const auto attributes = attributes_of(entry);
  const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                    SECRET_SEARCH_LOAD_SECRETS);
  Items items{
      secret_service_search_sync(service.get(), nullptr, attributes.get(), flags, nullptr, &raw)};
  if (raw != nullptr) {
    return std::unexpected(store_failure("search for the entry", raw));
  }
  if (!items) {
    return std::unexpected(
        CredentialStoreError{CredentialStoreError::Kind::no_entry, "No such entry is stored."});
  }
  for (GList* item = items.get(); item != nullptr; item = item->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(item->data))) {
      return std::unexpected(failure("The entry is in a locked keyring."));
    }
  }
  return items;
}

} // namespace

std::expected<CredentialEntry, CredentialStoreError> CredentialEntry::open(std::string_view service,
                                                                           std::string_view user) {
  if (service.empty() || user.empty() || !is_text(service) || !is_text(user)) {
    return std::unexpected(failure("The service and user texts must be non-empty UTF-8 text."));
  }
  if (user.size() > max_credential_user_bytes) {
    return std::unexpected(failure("The user text is longer than " +
                                   std::to_string(max_credential_user_bytes) + " bytes."));
  }
  return CredentialEntry(std::string(service), std::string(user));
}

std::expected<std::string, CredentialStoreError> CredentialEntry::get_secret() const {
  auto items = find_items(*this);
  if (!items) {
    return std::unexpected(std::move(items.error()));
  }
  const std::unique_ptr<SecretValue, FreeValue> value{
      secret_item_get_secret(static_cast<SecretItem*>(items->get()->data))};
  if (!value) {
    return std::unexpected(failure("The Secret Service gave no secret for the entry."));
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  std::string secret(bytes, length);
  if (!text::is_valid_utf8(secret)) {
    return std::unexpected(failure("The stored secret is not UTF-8 text."));
  }
  return secret;
}

std::expected<void, CredentialStoreError>
CredentialEntry::set_secret(std::string_view secret) const {
  if (!text::is_valid_utf8(secret)) {
    return std::unexpected(failure("The secret is not UTF-8 text."));
  }
  if (utf16_units(secret) > max_credential_secret_utf16_units) {
    return std::unexpected(failure("The secret is longer than " +
                                   std::to_string(max_credential_secret_utf16_units) +
                                   " UTF-16 code units."));
  }
  const std::unique_ptr<SecretValue, FreeValue> value{secret_value_new(
      secret.data(), static_cast<gssize>(secret.size()), text_content_type.data())};
  // The label reads like the Windows target name: user text, ".", service text.
  const std::string label = user_ + "." + service_;
  GError* raw = nullptr;
  const auto attributes = attributes_of(*this);
  if (!secret_password_storev_binary_sync(nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                          label.c_str(), value.get(), nullptr, &raw)) {
    return std::unexpected(store_failure("save the entry", raw));
  }
  return {};
}

std::expected<void, CredentialStoreError> CredentialEntry::remove() const {
  auto items = find_items(*this);
  if (!items) {
    return std::unexpected(std::move(items.error()));
  }
  for (GList* item = items->get(); item != nullptr; item = item->next) {
    GError* raw = nullptr;
    if (!secret_item_delete_sync(static_cast<SecretItem*>(item->data), nullptr, &raw)) {
      return std::unexpected(store_failure("delete the entry", raw));
    }
  }
  return {};
}

} // namespace palvane::platform
