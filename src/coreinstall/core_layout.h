#pragma once

#include "json/strict_json.h"
#include <string>

namespace palvane::coreinstall {

// Where the Core lives as the Settings page shows it, paths as display texts.
struct CoreLayout {
  std::string home;
  std::string cabinet;
  bool installed = false; // the task "Palvane" was found
  bool packaged = false;  // and its Core is a packaged install, which may be removed

  bool operator==(const CoreLayout&) const = default;
};

// The installed Core's home and cabinet, or the default home's when no task can be read. Never
// fails; blocks on the task query. Writes nothing.
CoreLayout core_layout();

// {"home", "cabinet", "installed", "packaged"}, in that order.
json::Value to_json(const CoreLayout& layout);

} // namespace palvane::coreinstall
