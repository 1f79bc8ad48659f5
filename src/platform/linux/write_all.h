#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace palvane::platform {

// Writes every byte to the descriptor, through short writes and interrupted calls. The error is
// the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

} // namespace palvane::platform
