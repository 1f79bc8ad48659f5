/*
 * Reports install progress as a JSON string event when a sender is set, and swallows any
 * std::exception the sender throws.
 */
#include "coreinstall/install_progress.h"

#include <exception>
#include <string>

namespace palvane::coreinstall {

void emit_install_progress(const InstallProgress& progress, std::string_view text) {
  if (!progress.send) {
    return;
  }
  try {
    progress.send(kInstallProgressEvent, json::Value(std::string(text)));
  } catch (const std::exception&) {
  }
}

} // namespace palvane::coreinstall
