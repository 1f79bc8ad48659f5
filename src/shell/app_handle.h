#pragma once

#include "json/strict_json.h"
#include <string_view>

namespace palvane::shell {

// What a command may ask of the running application, whichever shell hosts it.
class AppHandle {
public:
  virtual ~AppHandle() = default;

  // Sends an event to every listener of the page. Safe to call from any thread.
  virtual void emit(std::string_view event, const json::Value& payload) = 0;
  // The running version text, as the application context gives it. Safe from any thread.
  virtual std::string_view version() const = 0;
  // Ends the application with exit code 0 soon after; answers still in flight may be lost. Safe
  // to call from any thread.
  virtual void request_exit() = 0;
};

} // namespace palvane::shell
