#include "selfupdate/feed_rules.h"

#include "updates/checksum_text.h"
#include "updates/version.h"

namespace palvane::selfupdate {
namespace {

constexpr std::string_view not_beside_feed =
    "The Companion download is not hosted beside its update feed.";

// A feed served from this computer may point at a download of any scheme. The prefix test is on
// the text as given, so a leading space or an upper-case scheme does not count.
bool is_on_this_computer(std::string_view feed_address) {
  if (!feed_address.starts_with("http://127.0.0.1")) {
    return false;
  }
  const auto parsed = url::Url::parse(feed_address);
  return parsed && parsed->host() == "127.0.0.1";
}

// The parser leaves only ASCII in a path, so ASCII lower-casing is the whole of it.
bool ends_with_exe(std::string_view path) {
  if (path.size() < 4) {
    return false;
  }
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return tail == ".exe";
}

} // namespace

std::optional<std::string> origin_of(std::string_view address) {
  const auto parsed = url::Url::parse(address);
  if (!parsed) {
    return std::nullopt;
  }
  return parsed->origin();
}

std::expected<void, std::string> validate_feed(const Feed& feed, std::string_view feed_address) {
  if (!updates::is_valid_version_text(feed.version) || !updates::parse_version(feed.version)) {
    return std::unexpected("The Companion update feed has an invalid version.");
  }
  const auto download = url::Url::parse(feed.url);
  if (!download) {
    return std::unexpected("The Companion download address is invalid.");
  }
  if (auto refusal = refuse_download_address(*download, feed_address)) {
    return std::unexpected(std::move(*refusal));
  }
  if (!ends_with_exe(download->pathname())) {
    return std::unexpected(std::string(not_beside_feed));
  }
  if (feed.size < 1 || feed.size > max_download_size) {
    return std::unexpected("The Companion download size is invalid.");
  }
  if (feed.sha256.size() != updates::Sha256Hex::kLength || !updates::is_hex_text(feed.sha256)) {
    return std::unexpected("The Companion download checksum is invalid.");
  }
  return {};
}

std::optional<std::string> refuse_download_address(const url::Url& download,
                                                   std::string_view feed_address) {
  if (download.scheme() != "https" && !is_on_this_computer(feed_address)) {
    return "The Companion download must use HTTPS.";
  }
  const auto feed_origin = origin_of(feed_address);
  if (!feed_origin || download.origin() != *feed_origin) {
    return std::string(not_beside_feed);
  }
  return std::nullopt;
}

} // namespace palvane::selfupdate
