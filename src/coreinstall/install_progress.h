#pragma once

#include "json/strict_json.h"
#include <functional>
#include <string_view>

namespace palvane::coreinstall {

inline constexpr std::string_view kInstallProgressEvent = "core-install";

// Sends an event to the page's listeners; the shell gives the application's own.
using EventSender = std::function<void(std::string_view event, const json::Value& payload)>;

// Where an install reports how far it has come.
struct InstallProgress {
  EventSender send;
};

// Sends the text as the "core-install" event, a JSON string. A failure to send is ignored: the
// install goes on whether or not anyone sees its progress.
void emit_install_progress(const InstallProgress& progress, std::string_view text);

} // namespace palvane::coreinstall
