#pragma once

#include <optional>
#include <string>

namespace palvane::testing {

// Sets (or, given nothing, unsets) an environment variable and restores it when it goes.
class ScopedEnv {
public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> previous_;
};

} // namespace palvane::testing
