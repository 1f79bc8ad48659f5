/*
 * Tests how the core's home, staging folder and cabinet folder are chosen, and how
 * `tree_has_files` decides whether a folder holds anything. Each table case builds its files and
 * folders in a fresh `TempDir` profile, points `USERPROFILE` and `PALVANE_HOME` at it through
 * `ScopedEnv`, and compares the result with an expected path. `ScopedEnv` restores each variable
 * when it leaves scope, so each case and block sees only its own settings. Expected values that
 * are relative are joined to the profile before comparing.
 */
#include "core_files.h"
#include "coreinstall/core_home.h"
#include "coreinstall/tree_has_files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;
using testing::ScopedWorkingFolder;
using testing::write_file;

// A non-empty `PALVANE_HOME` wins whatever is installed, taken verbatim (trailing space kept).
// Otherwise a `config.toml` file in `.palvane` picks that folder, then one in `Palvane/.core`,
// else `.palvane` is the default. Only files count: a folder named `config.toml` is passed over,
// so "a folder named config.toml" falls through to the older home. An empty `PALVANE_HOME` is
// treated as unset.
TEST(DefaultCoreHome, FollowsPalvaneHomeElseTheConfigFileOfTheProfileFolders) {
  const struct {
    std::string name;
    std::optional<std::string> palvane_home;
    std::vector<std::string> files;   // under the profile
    std::vector<std::string> folders; // under the profile
    // An absolute expected value such as `/d/Core` is compared as is; a relative one is first
    // joined to the profile.
    std::string expected;             // under the profile unless absolute
  } cases[] = {
      {"PALVANE_HOME whatever exists", "/d/Core", {".palvane/config.toml"}, {}, "/d/Core"},
      {"PALVANE_HOME kept as written", "/d/Core/ ", {}, {}, "/d/Core/ "},
      {"empty PALVANE_HOME ignored", "", {"Palvane/.core/config.toml"}, {}, "Palvane/.core"},
      {"nothing installed", std::nullopt, {}, {}, ".palvane"},
      {"only the older home", std::nullopt, {"Palvane/.core/config.toml"}, {}, "Palvane/.core"},
      {"both", std::nullopt, {".palvane/config.toml", "Palvane/.core/config.toml"}, {}, ".palvane"},
      {"a folder named config.toml",
       std::nullopt,
       {"Palvane/.core/config.toml"},
       {".palvane/config.toml"},
       "Palvane/.core"},
      {"the older one a folder", std::nullopt, {}, {"Palvane/.core/config.toml"}, ".palvane"},
  };
  for (const auto& c : cases) {
    // A new `TempDir` per case keeps one case's files from deciding the next case's answer.
    TempDir dir;
    // The profile path holds a space, so the resolution is checked against such paths.
    const auto profile = dir.path() / "Users" / "a b";
    for (const auto& file : c.files) {
      write_file(profile / file);
    }
    for (const auto& folder : c.folders) {
      std::filesystem::create_directories(profile / folder);
    }
    // Both variables are set before the call and restored at the end of each iteration; a
    // `std::nullopt` home leaves `PALVANE_HOME` unset.
    ScopedEnv user_profile("USERPROFILE", profile.string());
    ScopedEnv palvane_home("PALVANE_HOME", c.palvane_home);
    const std::filesystem::path expected = c.expected;
    EXPECT_EQ(default_core_home(), expected.is_absolute() ? expected : profile / expected)
        << c.name;
  }
}

// A relative `PALVANE_HOME` of `core/home` must come back as `cwd/core/home`, joined to the
// working folder a single time. An empty `USERPROFILE` makes the working folder the profile.
TEST(DefaultCoreHome, ResolvesARelativeHomeOnceAgainstTheWorkingFolder) {
  TempDir dir;
  ScopedWorkingFolder here(dir.path());
  // Expected paths are built from `current_path()` rather than `dir.path()` so they match the
  // working folder exactly as the process reports it.
  const auto cwd = std::filesystem::current_path();
  {
    ScopedEnv palvane_home("PALVANE_HOME", "core/home");
    EXPECT_EQ(default_core_home(), cwd / "core" / "home");
  }
  // From here on `PALVANE_HOME` stays unset, so the checks below exercise only the profile rules.
  ScopedEnv palvane_home("PALVANE_HOME", std::nullopt);
  {
    ScopedEnv user_profile("USERPROFILE", "");
    EXPECT_EQ(default_core_home(), cwd / ".palvane");
    // Writing the older home's config inside the same scope changes the next answer, so the home
    // is looked up afresh on each call.
    write_file(cwd / "Palvane" / ".core" / "config.toml");
    EXPECT_EQ(default_core_home(), cwd / "Palvane" / ".core");
  }
  // Without USERPROFILE the profile is $HOME.
  ScopedEnv user_profile("USERPROFILE", std::nullopt);
  // `HOME` names a folder that was never created; with nothing installed there, the default
  // `.palvane` under it is still answered.
  ScopedEnv home("HOME", (dir.path() / "home").string());
  EXPECT_EQ(user_profile_dir(), dir.path() / "home");
  EXPECT_EQ(default_core_home(), dir.path() / "home" / ".palvane");
}

// The staging folder is `<profile>/.palvane/staging/<version>` even when `PALVANE_HOME` names
// another place such as `/d/Core`.
TEST(StagingDir, LiesInTheProfileWhateverTheCoreHome) {
  TempDir dir;
  ScopedEnv palvane_home("PALVANE_HOME", "/d/Core");
  {
    ScopedEnv user_profile("USERPROFILE", "/Users/a b");
    // Compared as a string so that the `/` separators and the space in `a b` must match exactly.
    EXPECT_EQ(staging_dir("1.2.0").string(), "/Users/a b/.palvane/staging/1.2.0");
  }
  ScopedWorkingFolder here(dir.path());
  // An empty `USERPROFILE` puts the staging folder under the working folder instead.
  ScopedEnv user_profile("USERPROFILE", "");
  EXPECT_EQ(staging_dir("1.2.0"),
            std::filesystem::current_path() / ".palvane" / "staging" / "1.2.0");
}

// Any entry that is not a real folder makes the answer true: a deep file, a FIFO, a broken link,
// or a link to an empty folder. The link itself is counted and never followed. A missing path, an
// empty tree, or a plain file standing where the folder should be all answer false.
TEST(TreeHasFiles, CountsAnythingButRealFoldersWithoutFollowingLinks) {
  const struct {
    std::string name;
    // Builds the case's layout at `folder`. A plain function pointer suffices because none of the
    // lambdas capture anything.
    void (*make)(const std::filesystem::path& folder);
    bool expected;
  } cases[] = {
      {"missing", [](const std::filesystem::path&) {}, false},
      {"empty", [](const auto& f) { std::filesystem::create_directories(f); }, false},
      {"empty folders",
       [](const auto& f) {
         std::filesystem::create_directories(f / "a" / "b" / "c");
         std::filesystem::create_directories(f / "d");
       },
       false},
      {"a file deep down", [](const auto& f) { write_file(f / "a" / "b" / "doc.md"); }, true},
      {"a link to an empty folder",
       [](const auto& f) {
         // The target sits beside `cabinet`, outside the scanned tree and empty, so following the
         // link would find nothing; only counting the link gives true.
         std::filesystem::create_directories(f.parent_path() / "elsewhere");
         std::filesystem::create_directories(f);
         std::filesystem::create_directory_symlink(f.parent_path() / "elsewhere", f / "link");
       },
       true},
      {"a broken link",
       [](const auto& f) {
         std::filesystem::create_directories(f / "a");
         // The target `gone` is never created, so the link dangles and cannot be followed at all.
         std::filesystem::create_symlink(f / "gone", f / "a" / "link");
       },
       true},
      {"a FIFO",
       [](const auto& f) {
         // A FIFO is neither a file nor a folder in the usual sense, yet it still counts as
         // content.
         std::filesystem::create_directories(f);
         ::mkfifo((f / "pipe").c_str(), 0600);
       },
       true},
      {"a file in its place", [](const auto& f) { write_file(f); }, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto folder = dir.path() / "cabinet";
    // `folder` is `cabinet` inside a fresh temp folder, so "missing" really finds no path there.
    c.make(folder);
    EXPECT_EQ(tree_has_files(folder), c.expected) << c.name;
  }
}

// Unlike links found inside the tree, a link passed as the starting folder is followed, so
// `real/doc.md` is found through `cabinet`.
TEST(TreeHasFiles, FollowsALinkGivenAsTheFolderItself) {
  TempDir dir;
  write_file(dir.path() / "real" / "doc.md");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "cabinet");
  EXPECT_TRUE(tree_has_files(dir.path() / "cabinet"));
}

// Homes named `.palvane` (any letter case, trailing `/` or `/.`) or `Palvane/.core` choose between
// the home's own `cabinet` and a shared `Cabinet`. The home's own is taken only when it holds
// files and the shared one holds none; empty folders count as nothing. For `.palvane` the shared
// one is `<parent>/Palvane/Cabinet`, for `.core` `<parent>/Cabinet`. Any other home gets
// `<home>/cabinet` unchecked and unnormalized, e.g. `/d/..` gives `/d/../cabinet`.
TEST(CabinetDirForHome, FollowsTheHomesNameAndWhereDocumentsAre) {
  const struct {
    std::string name;
    std::string home;                 // under the profile unless absolute
    std::vector<std::string> files;   // under the profile
    std::vector<std::string> folders; // under the profile
    std::string expected;             // under the profile unless absolute
  } cases[] = {
      {"nothing anywhere", ".palvane", {}, {}, "Palvane/Cabinet"},
      {"documents in the home only", ".palvane", {".palvane/cabinet/a.md"}, {}, ".palvane/cabinet"},
      {"the shared one of empty folders",
       ".palvane",
       {".palvane/cabinet/a.md"},
       {"Palvane/Cabinet/x/y"},
       ".palvane/cabinet"},
      {"documents in both",
       ".palvane",
       {".palvane/cabinet/a.md", "Palvane/Cabinet/b.md"},
       {},
       "Palvane/Cabinet"},
      {"documents in the shared one", ".palvane", {"Palvane/Cabinet/b.md"}, {}, "Palvane/Cabinet"},
      {"the home's own of empty folders",
       ".palvane",
       {},
       {".palvane/cabinet/x"},
       "Palvane/Cabinet"},
      {"a trailing separator", ".palvane/", {}, {}, "Palvane/Cabinet"},
      {"a trailing separator, documents at home",
       ".palvane/",
       {".palvane/cabinet/a.md"},
       {},
       ".palvane/cabinet"},
      {"a trailing dot", ".palvane/.", {}, {}, "Palvane/Cabinet"},
      {"name in another case", ".Palvane", {}, {}, "Palvane/Cabinet"},
      {"name in another case, documents at home",
       ".Palvane",
       {".Palvane/cabinet/a.md"},
       {},
       ".Palvane/cabinet"},
      {"the older home", "Palvane/.core", {}, {}, "Palvane/Cabinet"},
      {"the older home in capitals", "Palvane/.CORE/", {}, {}, "Palvane/Cabinet"},
      {"any other home", "/d/Data/Core", {}, {}, "/d/Data/Core/cabinet"},
      {"a root", "/", {}, {}, "/cabinet"},
      {"a home ending in ..", "/d/..", {}, {}, "/d/../cabinet"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto profile = dir.path() / "a b";
    for (const auto& file : c.files) {
      write_file(profile / file);
    }
    for (const auto& folder : c.folders) {
      std::filesystem::create_directories(profile / folder);
    }
    // Anchors relative paths at the profile, so one helper serves both the home passed in and the
    // expected answer.
    const auto in_profile = [&](const std::filesystem::path& p) {
      return p.is_absolute() ? p : profile / p;
    };
    EXPECT_EQ(cabinet_dir_for_home(in_profile(c.home)), in_profile(c.expected)) << c.name;
  }
}

// The home's cabinet holds only a link to an empty folder, yet `tree_has_files` counts it. With no
// shared `Palvane/Cabinet` present, the home's own cabinet is chosen.
TEST(CabinetDirForHome, CountsACabinetOfOneJunctionAsHoldingDocuments) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::filesystem::create_directories(dir.path() / ".palvane" / "cabinet");
  // A symbolic link stands for a junction here.
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere",
                                            dir.path() / ".palvane" / "cabinet" / "docs");
  EXPECT_EQ(cabinet_dir_for_home(dir.path() / ".palvane"), dir.path() / ".palvane" / "cabinet");
}

// With no parent folder the shared cabinet stays relative: `.palvane` gives `Palvane/Cabinet` and
// `.core` gives `Cabinet`. Other names such as `core` give `core/cabinet`. String comparison shows
// that no separator is prefixed.
TEST(CabinetDirForHome, BuildsOnARelativeHomeWithoutAParent) {
  EXPECT_EQ(cabinet_dir_for_home(".palvane").string(), "Palvane/Cabinet");
  EXPECT_EQ(cabinet_dir_for_home(".core").string(), "Cabinet");
  EXPECT_EQ(cabinet_dir_for_home("core").string(), "core/cabinet");
}

} // namespace
} // namespace palvane::coreinstall
