#pragma once

#include <expected>
#include <string>

namespace palvane::shell {

// The window whose page made a call, as far as a command body needs it.
class Window {
public:
  virtual ~Window() = default;

  // Hiding a window that is already hidden succeeds. The error is the shell's own text.
  virtual std::expected<void, std::string> hide() = 0;
};

} // namespace palvane::shell
