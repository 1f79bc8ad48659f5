#pragma once

#include <string>
#include <string_view>

namespace palvane::net {

// The text with the user name and password taken out of every address in it
// ("http://user:secret@host/" becomes "http://host/"), so that messages never carry them.
std::string without_credentials(std::string_view text);

} // namespace palvane::net
