#pragma once

#include "coreinstall/release_manifest.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace palvane::coreinstall {

// A node.exe whose ABI has a Windows x64 build in the release.
struct NodeRuntime {
  std::filesystem::path path;
  std::string abi; // ASCII digits, as process.versions.modules gives it

  friend bool operator==(const NodeRuntime&, const NodeRuntime&) = default;
};

// The first usable node.exe: those where.exe finds for "node" (none in the current folder),
// %ProgramFiles%\nodejs, %ProgramW6432%\nodejs, then the home's own runtimes; only the latter
// when PALVANE_COMPANION_NODE is "download". Candidates that cannot run or whose ABI has no
// build are passed over; nothing when none fits.
std::optional<NodeRuntime> find_node_runtime(const std::filesystem::path& home,
                                             const Manifest& manifest);

// The ABI that the node.exe reports. Errors: "Cannot run the service's Node at {}." and "The
// service's Node did not report its ABI."
std::expected<std::string, std::string> read_node_abi(const std::filesystem::path& node);

} // namespace palvane::coreinstall
