/*
 * Guards recursive deletion with two checks. The first works on text only: both paths are
 * normalised lexically under Windows or POSIX rules, and the path must extend the root's text plus
 * a separator. The second reads the disk: each folder between the root and the path is checked for
 * a link. delete_within applies both checks to the absolute forms of path and root before calling
 * remove_tree. lies_strictly_inside, is_folder_at_or_above and is_root_folder share the same
 * normalisation.
 */
#include "coreinstall/delete_within.h"

#include "platform/file_kind.h"
#include "platform/file_tree.h"
#include "text/unicode.h"

#include <fmt/format.h>
#include <iterator>
#include <system_error>
#include <vector>

namespace palvane::coreinstall {

namespace {

// On Windows both '/' and '\' separate; on POSIX only '/' does.
bool is_separator(char c, platform::PathFlavour flavour) {
  return c == '/' || (flavour == platform::PathFlavour::windows && c == '\\');
}

// The components of the text after lexical normalisation, and whether it began at a root.
struct LexicalPath {
  bool rooted = false;
  std::vector<std::string_view> components;
};

// For example, "/a/./b/../c" gives rooted with [a, c]. A ".." at the top is dropped, so "/../x"
// gives [x]. "C:\x" is not rooted and gives [C:, x].
LexicalPath lexical_path(std::string_view text, platform::PathFlavour flavour) {
  LexicalPath path;
  path.rooted = !text.empty() && is_separator(text.front(), flavour);
  std::size_t start = 0;
  // The condition is `<=`, not `<`, so the text after the last separator is read as a component;
  // end + 1 then passes the size and ends the loop.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end], flavour)) {
      ++end;
    }
    const std::string_view component = text.substr(start, end - start);
    if (component == "..") {
      if (!path.components.empty()) {
        path.components.pop_back();
      }
    } else if (!component.empty() && component != ".") {
      path.components.push_back(component);
    }
    start = end + 1;
  }
  return path;
}

std::string normal_text(std::string_view text, platform::PathFlavour flavour) {
  const LexicalPath path = lexical_path(text, flavour);
  const char separator = flavour == platform::PathFlavour::windows ? '\\' : '/';
  std::string normal = path.rooted ? std::string(1, separator) : std::string();
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) {
      normal += separator;
    }
    normal += path.components[i];
  }
  // Case is folded on Windows, so "C:\Core" and "c:/core" give the same text "c:\core".
  return flavour == platform::PathFlavour::windows ? text::to_lower(normal) : normal;
}

// When the absolute form cannot be made, the given path is used as it is.
std::filesystem::path absolute_or_given(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

// Whether a folder on the way from the root down to the path (the path itself not counted) is a
// link, through which the removal would reach something outside the root.
bool passes_through_link(const std::filesystem::path& path, const std::filesystem::path& root) {
  // A trailing separator leaves an empty last component after lexically_normal; it is dropped so
  // the component counts of path and root are comparable.
  std::filesystem::path inner = path.lexically_normal();
  if (!inner.has_filename()) {
    inner = inner.parent_path();
  }
  std::filesystem::path outer = root.lexically_normal();
  if (!outer.has_filename()) {
    outer = outer.parent_path();
  }
  const auto root_length = std::distance(outer.begin(), outer.end());
  const auto length = std::distance(inner.begin(), inner.end());
  std::filesystem::path on_the_way;
  auto component = inner.begin();
  // `at + 1 < length` leaves out the last component, the path itself, which remove_tree removes as
  // a link without entering it.
  for (std::ptrdiff_t at = 0; at + 1 < length; ++at, ++component) {
    on_the_way /= *component;
    // Only folders below the root are inspected. For example, root "/a" has 2 components and path
    // "/a/b/c" has 4, so only "/a/b" (at 2) is checked.
    if (at >= root_length && platform::entry_kind(on_the_way) == platform::FileKind::link) {
      return true;
    }
  }
  return false;
}

} // namespace

// For example, root "C:\Core" and path "c:/core/lib" give prefix "c:\core\" and inner
// "c:\core\lib", so the path is inside. The root itself is not inside, because the sizes would be
// equal, and neither is "C:\Corex".
bool lies_strictly_inside(std::string_view path, std::string_view root,
                          platform::PathFlavour flavour) {
  const char separator = flavour == platform::PathFlavour::windows ? '\\' : '/';
  std::string prefix = normal_text(root, flavour);
  // Only a bare root such as "/" already ends with its separator.
  if (!prefix.ends_with(separator)) {
    prefix += separator;
  }
  const std::string inner = normal_text(path, flavour);
  return inner.size() > prefix.size() && inner.starts_with(prefix);
}

// True for equal normal texts, or for a path strictly below the folder.
bool is_folder_at_or_above(std::string_view folder, std::string_view path,
                           platform::PathFlavour flavour) {
  return normal_text(folder, flavour) == normal_text(path, flavour) ||
         lies_strictly_inside(path, folder, flavour);
}

// A Windows text with one component ending in ':' is a drive; otherwise a root is a text with no
// components at all, such as "/" or "".
bool is_root_folder(std::string_view folder, platform::PathFlavour flavour) {
  const LexicalPath path = lexical_path(folder, flavour);
  if (flavour == platform::PathFlavour::windows && path.components.size() == 1) {
    return path.components.front().ends_with(':');
  }
  return path.components.empty();
}

std::expected<void, std::string> delete_within(const std::filesystem::path& path,
                                               const std::filesystem::path& root) {
  // The entry's kind is read before anything else; an absent entry is an immediate success, with
  // no containment check.
  const auto kind = platform::inspect_entry(path);
  if (!kind) {
    return std::unexpected(
        fmt::format("Cannot delete {}: {}", platform::display_text(path), kind.error()));
  }
  if (*kind == platform::FileKind::absent) {
    return {};
  }
  const std::filesystem::path absolute_path = absolute_or_given(path);
  const std::filesystem::path absolute_root = absolute_or_given(root);
  // Native bytes, so that two paths never compare equal by sharing a replacement character.
  if (!lies_strictly_inside(platform::argument_text(absolute_path),
                            platform::argument_text(absolute_root),
                            platform::native_path_flavour()) ||
      passes_through_link(absolute_path, absolute_root)) {
    return std::unexpected(fmt::format("Refusing to delete {} (outside {}).",
                                       platform::display_text(path), platform::display_text(root)));
  }
  // Only reached after both checks; the original path, not its absolute form, is given to
  // remove_tree.
  if (auto removed = platform::remove_tree(path); !removed) {
    return std::unexpected(
        fmt::format("Cannot delete {}: {}", platform::display_text(path), removed.error()));
  }
  return {};
}

} // namespace palvane::coreinstall
