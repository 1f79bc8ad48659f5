/*
 * Checks and normalises cabinet addresses. ApiAddress::parse trims, parses and filters a URL, then
 * strips trailing slashes. LocalApiAddress::parse builds on it by reparsing the normal text and
 * requiring a host on this PC.
 */
#include "cabinets/address.h"

#include "text/unicode.h"
#include "url/url.h"

namespace palvane::cabinets {

std::expected<ApiAddress, std::string> ApiAddress::parse(std::string_view address) {
  const auto parsed = url::Url::parse(text::trim_white_space(address));
  if (!parsed) {
    return std::unexpected("Enter a valid cabinet API address.");
  }
  // All of these must hold; any one failing gives the single sentence below.
  const bool acceptable = (parsed->scheme() == "http" || parsed->scheme() == "https") &&
                          parsed->host().has_value() && parsed->username().empty() &&
                          parsed->password().empty() && !parsed->query().has_value() &&
                          !parsed->fragment().has_value();
  if (!acceptable) {
    return std::unexpected("Use an HTTP or HTTPS API address without embedded credentials, a "
                           "query, or a fragment.");
  }
  std::string normal = parsed->href();
  // Every trailing slash is removed, so addresses that differ only in trailing slashes compare
  // equal.
  while (normal.ends_with('/')) {
    normal.pop_back();
  }
  return ApiAddress(std::move(normal));
}

bool is_local_host(std::string_view host_text) {
  return host_text == "127.0.0.1" || host_text == "localhost" || host_text == "[::1]";
}

std::expected<LocalApiAddress, std::string> LocalApiAddress::parse(std::string_view address) {
  auto normal = ApiAddress::parse(address);
  if (!normal) {
    return std::unexpected(std::move(normal.error()));
  }
  // The host is read from a reparse of the normal text, the form that is_local_host compares
  // against.
  const auto reparsed = url::Url::parse(normal->text());
  if (!reparsed || !reparsed->host() || !is_local_host(*reparsed->host())) {
    return std::unexpected(
        "Sharing can only be controlled on Palvane Core running on this computer.");
  }
  return LocalApiAddress(std::move(*normal));
}

std::expected<LocalApiAddress, std::string>
require_local_for_addons(std::expected<LocalApiAddress, std::string> local_address) {
  // An invalid address and a remote host both end in this one sentence.
  if (!local_address) {
    return std::unexpected(
        "Add-ons can only be installed on Palvane Core running on this computer.");
  }
  return local_address;
}

} // namespace palvane::cabinets
