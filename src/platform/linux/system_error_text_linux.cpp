#include "platform/system_error_text.h"

#include <cstring>
#include <fmt/format.h>

namespace palvane::platform {

std::string system_error_text(int os_error) {
  char buffer[256];
  // The GNU strerror_r may answer a static text instead of filling the buffer.
  const char* message = strerror_r(os_error, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", message, os_error);
}

} // namespace palvane::platform
