#pragma once

#include "scoped_env.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace palvane::testing {

// The proxy variables unset, in both cases, but for the given ones, while it lives.
class ProxyEnvironment {
public:
  explicit ProxyEnvironment(const std::vector<std::pair<std::string, std::string>>& set);

private:
  std::vector<std::unique_ptr<ScopedEnv>> variables_;
};

} // namespace palvane::testing
