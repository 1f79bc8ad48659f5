#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace palvane::testing {

// A private D-Bus session bus whose Secret Service is a fresh, unlocked gnome-keyring (see
// with-keyring.sh), made this process's session bus so that every child started afterwards
// uses it too. One per process, started on first use and left running until the process ends:
// a libsecret client in this process must never see its bus go away.
void use_private_keyring();

// Reading and planting entries through secret-tool, a client independent of ours. `user` is the
// entry's user text; the service is always "Palvane Companion".
std::optional<std::string> stored_secret(std::string_view user);
void plant_secret(std::string_view user, std::string_view secret);
// How many entries of the service with this user text the keyring holds.
int stored_entry_count(std::string_view user);

} // namespace palvane::testing
