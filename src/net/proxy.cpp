#include "net/proxy.h"

#include "net/headers.h"
#include "net/host_address.h"

#include <charconv>
#include <cstdlib>

namespace palvane::net {

namespace {

std::optional<std::string> either_case(std::string_view lower_name,
                                       const EnvironmentLookup& environment) {
  std::string upper_name{lower_name};
  for (char& c : upper_name) {
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  for (const std::string& name : {std::string{lower_name}, upper_name}) {
    if (auto value = environment(name); value && !value->empty()) {
      return value;
    }
  }
  return std::nullopt;
}

// An address entry, optionally with "/bits"; a missing or zero prefix means the whole address.
template <typename Address, typename Parse>
bool address_matches(const Address& host, std::string_view entry, Parse parse) {
  auto bits = static_cast<unsigned>(host.size() * 8);
  if (auto slash = entry.find('/'); slash != std::string_view::npos) {
    auto digits = entry.substr(slash + 1);
    unsigned prefix = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (error != std::errc{} || end != digits.data() + digits.size() || prefix > bits) {
      return false;
    }
    bits = prefix == 0 ? bits : prefix;
    entry = entry.substr(0, slash);
  }
  if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
    entry = entry.substr(1, entry.size() - 2);
  }
  auto network = parse(entry);
  return network && same_prefix(host, *network, bits);
}

bool name_matches(std::string_view host, std::string_view entry) {
  if (host.ends_with('.')) {
    host.remove_suffix(1);
  }
  if (entry.starts_with('.')) {
    entry.remove_prefix(1);
  }
  if (entry.size() == host.size()) {
    return same_name(entry, host);
  }
  // A domain matches its subdomains, not names that merely end the same way.
  return entry.size() < host.size() && host[host.size() - entry.size() - 1] == '.' &&
         same_name(host.substr(host.size() - entry.size()), entry);
}

bool entry_matches(std::string_view host, std::string_view entry) {
  if (entry == "*") {
    return true;
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto address = parse_ipv6(host.substr(1, host.size() - 2));
    return address && address_matches(*address, entry, parse_ipv6);
  }
  if (auto address = parse_ipv4(host)) {
    return address_matches(*address, entry, parse_ipv4);
  }
  return name_matches(host, entry);
}

bool excluded(std::string_view host, std::string_view list) {
  constexpr std::string_view separators = ", \t";
  for (auto start = list.find_first_not_of(separators); start != std::string_view::npos;
       start = list.find_first_not_of(separators, start)) {
    auto end = list.find_first_of(separators, start);
    auto entry = list.substr(start, end == std::string_view::npos ? end : end - start);
    if (entry_matches(host, entry)) {
      return true;
    }
    start = end == std::string_view::npos ? list.size() : end;
  }
  return false;
}

} // namespace

std::optional<std::string> choose_proxy(std::string_view scheme, std::string_view host,
                                        const EnvironmentLookup& environment) {
  if (is_loopback_host(host)) {
    return std::nullopt;
  }
  if (auto no_proxy = either_case("no_proxy", environment); no_proxy && excluded(host, *no_proxy)) {
    return std::nullopt;
  }
  if (scheme == "http" || scheme == "https") {
    if (auto proxy = either_case(std::string{scheme} + "_proxy", environment)) {
      return proxy;
    }
  }
  return either_case("all_proxy", environment);
}

std::optional<std::string> process_environment(std::string_view name) {
  const char* value = std::getenv(std::string{name}.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string{value};
}

} // namespace palvane::net
