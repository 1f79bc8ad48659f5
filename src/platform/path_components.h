#pragma once

#include <filesystem>
#include <optional>

namespace palvane::platform {

// Component-wise path helpers that read "a/b/" and "a/b/." like "a/b", unlike filename() and
// parent_path() of std::filesystem, which answer an empty name there and a root's parent as the
// root itself.

// The last component: none for an empty path, a root, or a path that ends in "..".
std::optional<std::filesystem::path> last_component(const std::filesystem::path& path);

// The path without its last component (empty for a lone relative name, as "a" has the parent "");
// none for an empty path and at a root.
std::optional<std::filesystem::path> parent(const std::filesystem::path& path);

} // namespace palvane::platform
