#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace palvane::cabinets {

// Core on this PC, in the normal form.
inline constexpr std::string_view core_address = "http://127.0.0.1:7437";

// A cabinet address in its one normal form: a trimmed http(s) URL with a host and without
// credentials, query or fragment, serialised, with every trailing "/" removed. Only parse makes
// one, so whoever holds an ApiAddress holds a checked address.
class ApiAddress {
public:
  static std::expected<ApiAddress, std::string> parse(std::string_view address);

  const std::string& text() const { return text_; }

  bool operator==(const ApiAddress&) const = default;

private:
  explicit ApiAddress(std::string normal) : text_(std::move(normal)) {}

  std::string text_;
};

// Whether a host, as the URL parser serialises it, is this PC.
bool is_local_host(std::string_view host_text);

// A cabinet address whose host is this PC: what may only be controlled on Core here.
class LocalApiAddress {
public:
  // An address that is no ApiAddress gives that sentence; another host gives the sharing one.
  static std::expected<LocalApiAddress, std::string> parse(std::string_view address);

  const ApiAddress& address() const { return address_; }
  const std::string& text() const { return address_.text(); }

private:
  explicit LocalApiAddress(ApiAddress address) : address_(std::move(address)) {}

  ApiAddress address_;
};

// Add-on install and disable: any failure of LocalApiAddress::parse becomes one sentence.
std::expected<LocalApiAddress, std::string>
require_local_for_addons(std::expected<LocalApiAddress, std::string> local_address);

} // namespace palvane::cabinets
