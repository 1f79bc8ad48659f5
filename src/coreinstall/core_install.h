#pragma once

#include "coreinstall/install_progress.h"

#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

inline constexpr std::string_view kInstallBusy = "A Core install or update is already running.";

// Installs Core on this PC from nothing to a running service: the release channel, a Node.js
// runtime with a Core build for its ABI (downloaded from `node_dist_base` when none fits), the
// verified release zip, the release folder behind lib\current, the scheduled task registered by
// Core's own tool, and a wait for Core to answer. Answers the success sentence or the first
// failure's text; what was made up to a failure stays for the next install to reuse.
std::expected<std::string, std::string> install_core(const InstallProgress& progress,
                                                     std::string_view node_dist_base);

// install_core while holding the flag that keeps installs, uninstalls and update applies apart;
// refused with kInstallBusy when another holds it.
std::expected<std::string, std::string> core_install(const InstallProgress& progress,
                                                     std::string_view node_dist_base);

} // namespace palvane::coreinstall
