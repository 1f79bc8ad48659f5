#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace palvane::platform {

// The store refuses longer values, as Windows Credential Manager does.
inline constexpr std::size_t max_credential_user_bytes = 513;
inline constexpr std::size_t max_credential_secret_utf16_units = 1280;

struct CredentialStoreError {
  enum class Kind {
    no_entry, // nothing is stored under this service and user text
    failed,   // anything else: the store is unreachable, refused the value, or holds no text
  };
  Kind kind = Kind::failed;
  // The store's own text, for diagnosis; it never holds a secret.
  std::string description;
};

// One entry of the user's credential store, named by a service text and a user text (the Secret
// Service on Linux, a generic credential of Windows Credential Manager on Windows). Opening checks
// the texts only; every other call goes to the store afresh. The calls are synchronous and may be
// made from any thread.
class CredentialEntry {
public:
  // Refuses an empty text, a NUL, ill-formed UTF-8, and a user text past the store's limit.
  static std::expected<CredentialEntry, CredentialStoreError> open(std::string_view service,
                                                                   std::string_view user);

  std::expected<std::string, CredentialStoreError> get_secret() const;
  // Replaces any earlier secret. Refuses ill-formed UTF-8 and a secret past the store's limit.
  std::expected<void, CredentialStoreError> set_secret(std::string_view secret) const;
  // Removes the entry; Kind::no_entry when there was none.
  std::expected<void, CredentialStoreError> remove() const;

  const std::string& service() const { return service_; }
  const std::string& user() const { return user_; }

private:
  CredentialEntry(std::string service, std::string user)
      : service_(std::move(service)), user_(std::move(user)) {}

  std::string service_;
  std::string user_;
};

} // namespace palvane::platform
