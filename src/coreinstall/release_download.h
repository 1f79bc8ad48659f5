#pragma once

#include "coreinstall/release_manifest.h"

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::coreinstall {

// Downloads the asset to `destination`, streamed through a temporary file in the destination's
// folder and hashed on the way: only a body of the asset's size and checksum is renamed over the
// destination, and a failure leaves nothing new behind. The error is the sentence shown.
std::expected<void, std::string> download_core_release(const std::filesystem::path& destination,
                                                       const Asset& asset);

// Whether the file holds exactly the asset: its size and checksum. Reads at most size + 1 bytes.
bool verify_staged_file(const std::filesystem::path& path, const Asset& asset);

} // namespace palvane::coreinstall
