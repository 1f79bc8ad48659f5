#pragma once

#include "coreinstall/release_manifest.h"
#include "url/url.h"

#include <expected>
#include <optional>
#include <string>

namespace palvane::coreinstall {

// The checks an asset passes before anything is fetched from its address: hosted below the
// release channel, a plain zip name, a size within bounds and a well-formed checksum. The
// channel address is read afresh from the environment.
std::expected<void, std::string> validate_core_asset(const Asset& asset);

// The hosting check again for an address a download was redirected to: its sentence when the
// address is not below the release channel either.
std::optional<std::string> refuse_asset_redirect(const url::Url& next);

} // namespace palvane::coreinstall
