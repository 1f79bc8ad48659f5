/*
 * Tests the helpers that tell where a running core came from. `normalize_path_text` canonicalises
 * path text by Windows or POSIX rules, and `lies_in_home_lib` uses it to decide whether a module
 * lies inside `<home>/lib`. `detect_source_checkout` answers packaged for such a module. Otherwise
 * it walks up from the module's folder, returning the first folder holding a checkout marker, or
 * unrecognized. The checkout tests build markers under a `TempDir` and reset them between cases.
 */
#include "core_files.h"
#include "coreinstall/core_origin.h"
#include "coreinstall/path_comparison.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::TempDir;
using platform::PathFlavour;
using testing::write_file;

// Windows text gets `\` separators, Unicode lower case, no trailing separator, and no `\\?\`
// prefix, even a doubled one; `C:\` shrinks to `c:`. POSIX text keeps its case and treats `\` as
// an ordinary character. It loses only trailing `/`, as in `/Users/A/.palvane//` giving
// `/Users/A/.palvane`.
TEST(NormalizePath, FollowsEachFlavoursRules) {
  const struct {
    PathFlavour flavour;
    std::string text;
    std::string expected;
  } cases[] = {
      {PathFlavour::windows, "C:\\Users\\A\\.palvane\\", "c:\\users\\a\\.palvane"},
      {PathFlavour::windows, "c:/users/a/.palvane/LIB/", "c:\\users\\a\\.palvane\\lib"},
      {PathFlavour::windows, "\\\\?\\\\\\?\\C:\\Core", "c:\\core"},
      {PathFlavour::windows, "//?/C:/Core", "c:\\core"},
      {PathFlavour::windows, "D:\\ÄRGER\\İ", "d:\\ärger\\i\u0307"}, // Unicode lower case
      {PathFlavour::windows, "C:\\", "c:"},
      {PathFlavour::posix, "/Users/A/.palvane//", "/Users/A/.palvane"}, // case kept
      {PathFlavour::posix, "/a\\b\\", "/a\\b\\"}, // "\" is an ordinary character
      {PathFlavour::posix, "\\\\?\\/core", "\\\\?\\/core"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_path_text(c.text, c.flavour), c.expected) << c.text;
  }
  // Without a flavour the host's rules apply; here the trailing `/` goes and the case is kept.
  EXPECT_EQ(normalize_path("/Users/A/"), "/Users/A");
}

// A module counts only strictly below `<home>/lib`: `lib` itself, `lib\`, and a sibling such as
// `library` do not. Windows comparison ignores case, separator style and the `\\?\` prefix, while
// POSIX is case-sensitive (`LIB` fails). A trailing separator on the home is tolerated in both.
TEST(LiesInHomeLib, TakesOnlyModulesStrictlyInsideLib) {
  const std::string home = "C:\\Users\\a\\.palvane";
  const struct {
    PathFlavour flavour;
    std::string module;
    std::string home;
    bool expected;
  } cases[] = {
      {PathFlavour::windows, "C:\\Users\\a\\.palvane\\lib\\current\\lib\\api.mjs", home, true},
      {PathFlavour::windows, "c:/users/a/.palvane/LIB/current/lib/api.mjs", home, true},
      {PathFlavour::windows, "\\\\?\\C:\\Users\\a\\.palvane\\lib\\1.2.0\\lib\\api.mjs", home, true},
      {PathFlavour::windows, "C:\\Users\\a\\.palvane\\lib\\x.mjs", home + "\\", true},
      {PathFlavour::windows, "C:\\Users\\a\\.palvane\\lib", home, false},
      {PathFlavour::windows, "C:\\Users\\a\\.palvane\\lib\\", home, false},
      {PathFlavour::windows, "C:\\Users\\a\\.palvane\\library\\api.mjs", home, false},
      {PathFlavour::windows, "D:\\src\\core\\packages\\api\\src\\api.mjs", home, false},
      {PathFlavour::posix, "/home/a/.palvane/lib/current/lib/api.mjs", "/home/a/.palvane", true},
      {PathFlavour::posix, "/home/a/.palvane/lib/api.mjs", "/home/a/.palvane/", true},
      {PathFlavour::posix, "/home/a/.palvane/LIB/current/lib/api.mjs", "/home/a/.palvane", false},
      {PathFlavour::posix, "/home/a/.palvane/lib", "/home/a/.palvane", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lies_in_home_lib(c.module, c.home, c.flavour), c.expected)
        << c.module << " in " << c.home;
  }
}

// Fills a `CoreService` in member order: node, script, module, home. Only the module and home
// matter to the detection below.
CoreService service_of(const std::filesystem::path& module, const std::filesystem::path& home) {
  return {"/usr/bin/node", home / "service" / "svc.mjs", module, home};
}

// Markers are a `.git` file or folder, or both `package.json` and `packages/api/package.json` as
// files; half the pair or the pair as folders count for nothing. The nearest marker wins:
// `packages/api/src/.git` beats `src/core/.git`.
TEST(DetectSourceCheckout, TellsAPackagedCoreFromACheckout) {
  TempDir dir;
  const auto home = dir.path() / ".palvane";
  const auto source = dir.path() / "src" / "core";
  const auto module = source / "packages" / "api" / "src" / "api.mjs";
  const struct {
    std::string name;
    std::vector<std::string> files; // under src/core
    std::vector<std::string> folders;
    CoreOrigin expected;
  } cases[] = {
      {"the package.json pair",
       {"package.json", "packages/api/package.json"},
       {},
       CheckoutCore{source}},
      {"a lone .git file", {".git"}, {}, CheckoutCore{source}},
      {"a .git folder", {}, {".git"}, CheckoutCore{source}},
      {"the nearest marker wins",
       {".git", "packages/api/src/.git"},
       {},
       CheckoutCore{source / "packages" / "api" / "src"}},
      {"only half the pair", {"package.json"}, {}, UnrecognizedCore{}},
      {"the pair as folders",
       {},
       {"package.json", "packages/api/package.json"},
       UnrecognizedCore{}},
      {"nothing", {}, {}, UnrecognizedCore{}},
  };
  for (const auto& c : cases) {
    // All cases share one `TempDir`, so the checkout is wiped and its module rewritten before each
    // case.
    std::filesystem::remove_all(source);
    write_file(module);
    for (const auto& file : c.files) {
      write_file(source / file);
    }
    for (const auto& folder : c.folders) {
      std::filesystem::create_directories(source / folder);
    }
    EXPECT_EQ(detect_source_checkout(service_of(module, home)), c.expected) << c.name;
  }
  // Packaged by the path alone, whatever lies around it.
  write_file(home / ".git");
  EXPECT_EQ(detect_source_checkout(service_of(home / "lib" / "current" / "lib" / "api.mjs", home)),
            CoreOrigin(PackagedCore{}));
  EXPECT_EQ(detect_source_checkout(service_of(home / "lib", home)), CoreOrigin(CheckoutCore{home}));
}

// A `.git` link counts only while its target exists: dangling it is ignored, and once `gone` is
// written it marks the folder.
TEST(DetectSourceCheckout, FollowsLinksToTheMarkers) {
  TempDir dir;
  const auto source = dir.path() / "core";
  const auto module = source / "api.mjs";
  write_file(module);
  std::filesystem::create_symlink(dir.path() / "gone", source / ".git");
  EXPECT_EQ(detect_source_checkout(service_of(module, dir.path() / "home")),
            CoreOrigin(UnrecognizedCore{}));
  write_file(dir.path() / "gone");
  EXPECT_EQ(detect_source_checkout(service_of(module, dir.path() / "home")),
            CoreOrigin(CheckoutCore{source}));
}

TEST(DetectSourceCheckout, EndsTheWalkAtTheRootAndAtARelativeStart) {
  TempDir dir;
  testing::ScopedWorkingFolder here(dir.path());
  // A marker in the working folder is not a checkout of a relative module that names no folder.
  write_file(dir.path() / ".git");
  // `api.mjs` has an empty parent, so the walk stops at once without reaching the working folder's
  // `.git`.
  EXPECT_EQ(detect_source_checkout(service_of("api.mjs", "home")), CoreOrigin(UnrecognizedCore{}));
  write_file(dir.path() / "src" / ".git");
  // `src/lib/api.mjs` walks `src/lib` then `src`, finds `src/.git`, and answers the folder in the
  // same relative form, `src`.
  EXPECT_EQ(detect_source_checkout(service_of("src/lib/api.mjs", "home")),
            CoreOrigin(CheckoutCore{"src"}));
  // A module at the root has no folder above it to search, so the walk ends unrecognized.
  EXPECT_EQ(detect_source_checkout(service_of("/", "/home")), CoreOrigin(UnrecognizedCore{}));
  // `none` does not exist, yet the walk goes up from it by path and finds `.git` in `dir`.
  EXPECT_EQ(detect_source_checkout(service_of(dir.path() / "none" / "api.mjs", "/nowhere")),
            CoreOrigin(CheckoutCore{dir.path()}));
}

} // namespace
} // namespace palvane::coreinstall
