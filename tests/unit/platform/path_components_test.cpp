/*
 * Checks that last_component and parent work on a path's text alone. Trailing separators and .
 * count as no component, and .. gives a parent but no last name. The root and the empty path have
 * neither.
 */
#include "platform/path_components.h"

#include <gtest/gtest.h>

namespace palvane::platform {
namespace {

TEST(PathComponents, ReadTrailingSeparatorsAndDotsAsNoComponent) {
  const std::optional<std::string> none;
  const struct {
    std::string path;
    std::optional<std::string> last;
    std::optional<std::string> parent;
  } cases[] = {
      {"/home/a/.palvane", ".palvane", "/home/a"},
      {"/home/a/.palvane/", ".palvane", "/home/a"},
      {"/home/a/.palvane//", ".palvane", "/home/a"},
      {"/home/a/.palvane/.", ".palvane", "/home/a"},
      {"/home/a/.palvane/./", ".palvane", "/home/a"},
      {"/home/a/..", none, "/home/a"}, // ".." names no folder of its own
      {"..", none, ""},
      {"/x.mjs", "x.mjs", "/"},
      {"/", none, none},
      {"//", none, none},
      {"", none, none},
      {".", none, none},
      {"svc.mjs", "svc.mjs", ""}, // a lone name lies in the empty (current) folder
      {"service/svc.mjs", "svc.mjs", "service"},
      {"a//b", "b", "a"},
  };
  for (const auto& c : cases) {
    const auto last = last_component(c.path);
    const auto up = parent(c.path);
    // Both results are optional paths, turned into strings so that a missing one compares equal to
    // none.
    EXPECT_EQ(last ? std::optional(last->string()) : none, c.last) << '"' << c.path << '"';
    EXPECT_EQ(up ? std::optional(up->string()) : none, c.parent) << '"' << c.path << '"';
  }
}

TEST(PathComponents, WalkUpToTheRootAndStop) {
  std::vector<std::string> seen;
  // The walk ends because parent of / is empty. Starting at a file, it visits each folder above it
  // once and stops at the root.
  for (auto folder = parent("/a/b/c.mjs"); folder; folder = parent(*folder)) {
    seen.push_back(folder->string());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"/a/b", "/a", "/"}));
}

} // namespace
} // namespace palvane::platform
