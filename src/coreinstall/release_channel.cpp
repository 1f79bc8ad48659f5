/*
 * Finds the release channel's address and fetches its manifest. core_channel_url takes the
 * environment override, or else the built-in address. fetch_release_manifest downloads at most a
 * mebibyte with a 20-second limit, then checks the address, response, status, body completeness,
 * manifest shape and version text in that order. The first failed check decides which sentence the
 * caller gets.
 */
#include "coreinstall/release_channel.h"

#include "config/build_settings.h"
#include "config/identity.h"
#include "net/client.h"
#include "platform/env.h"
#include "updates/version.h"
#include "url/url.h"

#include <chrono>

namespace palvane::coreinstall {

namespace {

// A manifest is a few kilobytes; the cap keeps a hostile channel from filling memory.
constexpr std::size_t max_manifest_bytes = 1024 * 1024;
// Used both for an address that does not parse and for a request that got no response, so the user
// sees the same sentence in either case.
constexpr std::string_view unreachable = "Could not reach the Palvane release channel.";

} // namespace

std::string core_channel_url() {
  auto channel = platform::env_text("PALVANE_CORE_CHANNEL");
  if (channel && !channel->empty()) {
    return std::move(*channel);
  }
  return std::string(config::core_channel_url);
}

std::expected<Manifest, std::string> fetch_release_manifest(std::string_view channel) {
  auto address = url::Url::parse(channel);
  if (!address) {
    return std::unexpected(std::string(unreachable));
  }
  const auto sent = net::get_kept_body(std::move(*address), std::chrono::seconds(20),
                                       max_manifest_bytes, config::user_agent);
  if (!sent) {
    // An error from get_kept_body itself is passed on with its own text.
    return std::unexpected(sent.error());
  }
  const net::Outcome& outcome = *sent;
  if (!outcome) {
    return std::unexpected(std::string(unreachable));
  }
  if (outcome->status < 200 || outcome->status > 299) {
    return std::unexpected("The Palvane release channel returned HTTP " +
                           std::to_string(outcome->status) + ".");
  }
  // Any body not marked complete is never parsed, so a body cut off at the cap is reported as an
  // invalid manifest.
  auto manifest = outcome->body.state == net::BodyState::complete
                      ? read_manifest(outcome->body.bytes)
                      : std::nullopt;
  if (!manifest) {
    return std::unexpected("The Palvane release channel returned an invalid manifest.");
  }
  // The version must pass both the text rule and the parse.
  if (!updates::is_valid_version_text(manifest->version) ||
      !updates::parse_version(manifest->version)) {
    return std::unexpected("The Palvane release manifest has an invalid version.");
  }
  return std::move(*manifest);
}

} // namespace palvane::coreinstall
