#pragma once

#include "coreinstall/core_service.h"

#include <filesystem>
#include <variant>

namespace palvane::coreinstall {

// The service runs the API module from its home's "lib" folder.
struct PackagedCore {
  bool operator==(const PackagedCore&) const = default;
};

// The API module lies in a developer's source checkout, which is never uninstalled or updated.
struct CheckoutCore {
  std::filesystem::path folder;
  bool operator==(const CheckoutCore&) const = default;
};

struct UnrecognizedCore {
  bool operator==(const UnrecognizedCore&) const = default;
};

using CoreOrigin = std::variant<PackagedCore, CheckoutCore, UnrecognizedCore>;

// Packaged when the API module lies inside home\lib; else the nearest folder above the module
// that holds ".git" (of any kind, links followed) or both package.json and
// packages\api\package.json (regular files) is a checkout; else unrecognized. Reads only.
CoreOrigin detect_source_checkout(const CoreService& service);

} // namespace palvane::coreinstall
