/*
 * Decides where a service's API module comes from. A module inside the home's lib folder makes it
 * packaged. Otherwise the module's parent folders are climbed toward the root, and the first that
 * looks like a source checkout wins. Failing both, the origin is unrecognized. Only paths and file
 * kinds are read.
 */
#include "coreinstall/core_origin.h"

#include "coreinstall/path_comparison.h"
#include "platform/file_kind.h"
#include "platform/path_components.h"
#include "platform/path_text.h"

namespace palvane::coreinstall {

namespace {

bool is_plain_file(const std::filesystem::path& path) {
  return platform::target_kind(path) == platform::FileKind::regular_file;
}

bool is_checkout(const std::filesystem::path& folder) {
  // ".git counts in any form. The package.json pair must both be regular files, so a folder of
  // that name does not qualify."
  return platform::target_kind(folder / ".git") != platform::FileKind::absent ||
         (is_plain_file(folder / "package.json") &&
          is_plain_file(folder / "packages" / "api" / "package.json"));
}

} // namespace

CoreOrigin detect_source_checkout(const CoreService& service) {
  if (lies_in_home_lib(platform::display_text(service.api_module),
                       platform::display_text(service.home), platform::native_path_flavour())) {
    return PackagedCore{};
  }
  // Up to the root; an empty path names no folder (it would stand for the current one).
  for (auto folder = platform::parent(service.api_module); folder && !folder->empty();
       folder = platform::parent(*folder)) {
    if (is_checkout(*folder)) {
      return CheckoutCore{*folder};
    }
  }
  return UnrecognizedCore{};
}

} // namespace palvane::coreinstall
