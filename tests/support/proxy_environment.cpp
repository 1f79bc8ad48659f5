/*
 * Unsets the eight proxy variables, in lower and upper case, then sets the given pairs. Each
 * change is a ScopedEnv held until this object goes, and each one undoes its change then.
 */
#include "proxy_environment.h"

namespace palvane::testing {

ProxyEnvironment::ProxyEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                           "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    variables_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }
  for (const auto& [name, value] : set) {
    variables_.push_back(std::make_unique<ScopedEnv>(name, value));
  }
}

} // namespace palvane::testing
