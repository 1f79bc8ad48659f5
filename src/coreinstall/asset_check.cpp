/*
 * Checks a release asset before it is downloaded, and checks each address a download is redirected
 * to. Both checks go through hosted_on_channel. It requires the address to start with the allowed
 * prefix and to contain no ".." and no encoded dot or separator. It also requires the same scheme,
 * host and port as the prefix, with a path inside the prefix's folder. validate_core_asset then
 * checks name, size and checksum in that order and returns the first failure's sentence.
 */
#include "coreinstall/asset_check.h"

#include "config/build_settings.h"
#include "coreinstall/release_channel.h"
#include "updates/checksum_text.h"

#include <algorithm>
#include <array>

namespace palvane::coreinstall {

namespace {

// 512 MiB, that is 536870912 bytes; a size of 0 is refused as well.
constexpr std::uint64_t max_asset_size = 512ull * 1024 * 1024;
constexpr std::size_t max_name_length = 128;

// ASCII only, whatever the locale: the rules below are about ASCII letters.
std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  });
  return lower;
}

// Encoded dots and separators could step out of the folder once a server decodes them.
bool has_encoded_dot_or_separator(std::string_view address) {
  const std::string lower = lower_ascii(address);
  return lower.contains("%2e") || lower.contains("%2f") || lower.contains("%5c");
}

// The configured channel maps to the configured download base. Any other channel address allows
// its own folder: ".../a/c.json" gives ".../a/".
std::string allowed_prefix(std::string_view channel) {
  if (channel == config::core_channel_url) {
    return std::string(config::core_download_base);
  }
  return std::string(channel.substr(0, channel.rfind('/') + 1));
}

bool hosted_on_channel(std::string_view address) {
  const std::string prefix = allowed_prefix(core_channel_url());
  if (!address.starts_with(prefix) || address.contains("..") ||
      has_encoded_dot_or_separator(address)) {
    return false;
  }
  // The text test alone lets a prefix without a path ("http://") admit any host.
  const auto asset = url::Url::parse(address);
  const auto folder = url::Url::parse(prefix);
  if (!asset || !folder || asset->scheme() != folder->scheme() || asset->host() != folder->host() ||
      asset->port() != folder->port()) {
    return false;
  }
  // The folder path is cut after its last slash, so a prefix whose path is /a/b still requires
  // asset paths that begin with /a/.
  std::string folder_path = folder->pathname();
  folder_path.erase(folder_path.rfind('/') + 1);
  return asset->pathname().starts_with(folder_path);
}

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '+' || c == '-';
}

// Windows opens a device for these, whatever follows the first dot.
bool is_reserved_device_name(std::string_view base) {
  static constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
  const std::string lower = lower_ascii(base);
  if (std::ranges::find(plain, lower) != plain.end()) {
    return true;
  }
  // Only COM1 to COM9 and LPT1 to LPT9 match; "com0" and "com10" do not.
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         lower[3] >= '1' && lower[3] <= '9';
}

// The device check uses the text before the first dot, so "nul.zip" and "com1.x.zip" are refused.
// ".zip" meets the length rule but is refused for its leading dot.
bool is_valid_name(std::string_view name) {
  return name.size() >= 4 && name.size() <= max_name_length &&
         std::ranges::all_of(name, is_name_character) && !name.starts_with('.') &&
         name.ends_with(".zip") && !is_reserved_device_name(name.substr(0, name.find('.')));
}

constexpr std::string_view not_on_channel =
    "The release asset is not hosted on the Palvane release channel.";

} // namespace

std::expected<void, std::string> validate_core_asset(const Asset& asset) {
  if (!hosted_on_channel(asset.url)) {
    return std::unexpected(std::string(not_on_channel));
  }
  if (!is_valid_name(asset.name)) {
    return std::unexpected("The release asset name is invalid.");
  }
  if (asset.size < 1 || asset.size > max_asset_size) {
    return std::unexpected("The release asset size is invalid.");
  }
  // The checksum must be exactly the length of a SHA-256 hex digest, and is_hex_text must accept
  // all of it.
  if (asset.sha256.size() != updates::Sha256Hex::kLength || !updates::is_hex_text(asset.sha256)) {
    return std::unexpected("The release asset checksum is invalid.");
  }
  return {};
}

// Judges the redirect target's full href against the channel prefix as read now.
std::optional<std::string> refuse_asset_redirect(const url::Url& next) {
  if (hosted_on_channel(next.href())) {
    return std::nullopt;
  }
  return std::string(not_on_channel);
}

} // namespace palvane::coreinstall
