#pragma once

#include "coreinstall/release_manifest.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// Receives the progress texts of a long step, for the install's progress events.
using ProgressSink = std::function<void(std::string_view)>;

// The node.exe of the Node.js version that the release's first Windows x64 build was made with,
// under home\runtime\node-<v>-win-x64: reused when present, otherwise fetched from the
// distribution below `dist_base` (ending in "/dist/"), checked against its SHASUMS256.txt and
// unpacked there through a temporary folder beside it, so that the folder appears only whole.
// What downloads whose program ended left in runtime is removed first. Sends "Downloading Node.js
// {}…" and "Unpacking Node.js…" when it downloads. Answers the node.exe path or the sentence shown.
// Blocks while it fetches and unpacks.
std::expected<std::filesystem::path, std::string>
download_node_runtime(const std::filesystem::path& home, const Manifest& manifest,
                      const ProgressSink& progress, std::string_view dist_base);

} // namespace palvane::coreinstall
