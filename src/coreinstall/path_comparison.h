#pragma once

#include "platform/path_text.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// A path text made comparable under the flavour's rules, for comparisons only. Windows: "/" read
// as "\", every leading "\\?\" removed, trailing "\" removed, lower-cased. POSIX: trailing "/"
// removed.
std::string normalize_path_text(std::string_view text, platform::PathFlavour flavour);

// The path's display text made comparable under this system's rules.
std::string normalize_path(const std::filesystem::path& path);

// Whether the module text names something strictly inside the home's "lib" folder (the folder
// itself does not count), under the flavour's rules.
bool lies_in_home_lib(std::string_view module, std::string_view home,
                      platform::PathFlavour flavour);

} // namespace palvane::coreinstall
