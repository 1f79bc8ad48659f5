/*
 * Splits a path with std::filesystem's own iteration and drops the empty and "." components at its
 * end. It then answers either the last component left or the path built from everything before it.
 */
#include "platform/path_components.h"

#include <vector>

namespace palvane::platform {

namespace {

// The components that name something, without the empty one a trailing separator gives and
// without trailing ".".
std::vector<std::filesystem::path> meaningful_components(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> components(path.begin(), path.end());
  // "a/b/." iterates as a, b, . and "a/b/" as a, b and an empty part, so both trim to a, b.
  while (!components.empty() && (components.back().empty() || components.back() == ".")) {
    components.pop_back();
  }
  return components;
}

bool is_root_part(const std::filesystem::path& component) {
  return component.has_root_name() || component.has_root_directory();
}

} // namespace

std::optional<std::filesystem::path> last_component(const std::filesystem::path& path) {
  const auto components = meaningful_components(path);
  // last_component("/") sees only the root "/" and gives none.
  if (components.empty() || is_root_part(components.back()) || components.back() == "..") {
    return std::nullopt;
  }
  return components.back();
}

std::optional<std::filesystem::path> parent(const std::filesystem::path& path) {
  auto components = meaningful_components(path);
  if (components.empty() || is_root_part(components.back())) {
    return std::nullopt;
  }
  // Rebuilding from what is left gives "/" for "/a" and an empty path for "a".
  components.pop_back();
  std::filesystem::path rest;
  for (const auto& component : components) {
    rest /= component;
  }
  return rest;
}

} // namespace palvane::platform
