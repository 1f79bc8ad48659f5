/*
 * Makes path texts comparable by string rules alone, with no filesystem lookup. It also tests
 * whether a module text lies under the home's lib folder by a separator-terminated prefix.
 */
#include "coreinstall/path_comparison.h"

#include "text/unicode.h"

#include <algorithm>

namespace palvane::coreinstall {

namespace {

char separator_of(platform::PathFlavour flavour) {
  return flavour == platform::PathFlavour::windows ? '\\' : '/';
}

} // namespace

std::string normalize_path_text(std::string_view text, platform::PathFlavour flavour) {
  std::string normal(text);
  const char separator = separator_of(flavour);
  if (flavour == platform::PathFlavour::windows) {
    std::ranges::replace(normal, '/', '\\');
    constexpr std::string_view kVerbatim = "\\\\?\\";
    // The loop also removes a prefix that is repeated.
    while (normal.starts_with(kVerbatim)) {
      normal.erase(0, kVerbatim.size());
    }
  }
  // A root is trimmed too: "C:\" becomes "c:" on Windows and "/" becomes "" on POSIX.
  while (normal.ends_with(separator)) {
    normal.pop_back();
  }
  return flavour == platform::PathFlavour::windows ? text::to_lower(normal) : normal;
}

std::string normalize_path(const std::filesystem::path& path) {
  return normalize_path_text(platform::display_text(path), platform::native_path_flavour());
}

bool lies_in_home_lib(std::string_view module, std::string_view home,
                      platform::PathFlavour flavour) {
  const char separator = separator_of(flavour);
  std::string lib(home);
  // Joined as a path join would: no second separator after one the home ends with.
  const bool ends_separated =
      lib.ends_with(separator) || (flavour == platform::PathFlavour::windows && lib.ends_with('/'));
  if (!lib.empty() && !ends_separated) {
    lib += separator;
  }
  lib += "lib";
  // The trailing separator makes the folder itself and lookalikes fail. On Windows with home
  // "C:\Home\", the prefix is "c:\home\lib\". "C:/Home/lib/x.node" matches, while
  // "C:\Home\library\x" and "C:\Home\lib" do not.
  const std::string prefix = normalize_path_text(lib, flavour) + separator;
  return normalize_path_text(module, flavour).starts_with(prefix);
}

} // namespace palvane::coreinstall
