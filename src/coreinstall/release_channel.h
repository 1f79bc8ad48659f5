#pragma once

#include "coreinstall/release_manifest.h"

#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// PALVANE_CORE_CHANNEL when it is set to a non-empty Unicode text, as it stands; otherwise the
// built-in channel address.
std::string core_channel_url();

// Downloads the manifest at `channel` and reads it strictly; the error is the sentence shown.
std::expected<Manifest, std::string> fetch_release_manifest(std::string_view channel);

} // namespace palvane::coreinstall
