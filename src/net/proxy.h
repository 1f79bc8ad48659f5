#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::net {

// Reads one environment variable; an unset variable is nullopt.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The proxy for one hop to scheme://host ("http" or "https"; host as in a URL, IPv6 in brackets),
// or nullopt to connect directly. Loopback hosts are never proxied. Otherwise NO_PROXY (a list of
// names, domain suffixes, addresses and CIDR ranges split by commas or blanks; "*" for all) is
// read as curl reads it, then HTTP_PROXY or HTTPS_PROXY by the scheme, then ALL_PROXY. Each name is
// looked up in lower case first and then in upper case; an empty value counts as unset.
std::optional<std::string> choose_proxy(std::string_view scheme, std::string_view host,
                                        const EnvironmentLookup& environment);

// This process's environment.
std::optional<std::string> process_environment(std::string_view name);

} // namespace palvane::net
