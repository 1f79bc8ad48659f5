#pragma once

#include <string>

namespace palvane::platform {

// The system's message for an OS error code followed by " (os error N)".
std::string system_error_text(int os_error);

} // namespace palvane::platform
