/*
 * Tests delete_within and the path checks around it. lies_strictly_inside, is_folder_at_or_above
 * and is_root_folder compare paths as normalised text under a Windows or POSIX flavour, without
 * touching the disk. delete_within removes a path only when it lies strictly inside its root and
 * never follows links out of it. The disk tests build trees in a TempDir with symlinks, an
 * immutable file and an overlong name to show what is deleted, what is refused and how each
 * failure is reported.
 */
#include "coreinstall/delete_within.h"
#include "platform/file_kind.h"
#include "support/immutable_file.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;
using platform::PathFlavour;

using ::palvane::testing::write_file;

TEST(LiesStrictlyInside, ComparesNormalisedTextsUnderEachFlavour) {
  // Under windows, case, slash direction, doubled and trailing separators and . or .. segments are
  // normalised first, so C:\USERS\A\x lies in C:\Users\a while C:\Users\ab\x does not. Under
  // posix, case matters and a backslash is part of a name, so a\x is not inside a\. A path equal
  // to its root, or one that resolves to it, is never strictly inside.
  const struct {
    std::string_view path;
    std::string_view root;
    PathFlavour flavour;
    bool inside;
  } cases[] = {
      {R"(C:\Users\a\x)", R"(C:\Users\a)", PathFlavour::windows, true},
      {R"(C:\Users\ab\x)", R"(C:\Users\a)", PathFlavour::windows, false},
      {R"(C:\Users\a)", R"(C:\Users\a)", PathFlavour::windows, false},
      {R"(C:\Users\a\)", R"(C:\Users\a)", PathFlavour::windows, false},
      {R"(C:\Users\a\..\b\x)", R"(C:\Users\a)", PathFlavour::windows, false},
      {R"(C:\USERS\A\x)", R"(C:\Users\a)", PathFlavour::windows, true},
      {R"(C:/Users/a/./x/)", R"(C:\Users\a\)", PathFlavour::windows, true},
      {R"(C:\Users\a\x\..)", R"(C:\Users\a)", PathFlavour::windows, false},
      {R"(C:\Users\a\\x)", R"(C:\Users\a\\)", PathFlavour::windows, true},
      {"/home/A/x", "/home/a", PathFlavour::posix, false},
      {"/home/a/x", "/home/a/", PathFlavour::posix, true},
      {"/home/a/x/../../a/y", "/home/a", PathFlavour::posix, true},
      {"/home/a\\x", "/home/a\\", PathFlavour::posix, false},
      {"/x", "/", PathFlavour::posix, true},
      {"/", "/", PathFlavour::posix, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lies_strictly_inside(c.path, c.root, c.flavour), c.inside)
        << c.path << " in " << c.root;
  }
}

// A home that would take the profile with it: the profile itself, a folder above it, or a root.
TEST(BroadFolder, TellsTheProfileAFolderAboveItAndRootsFromFoldersBelow) {
  const struct {
    std::string_view folder;
    PathFlavour flavour;
    bool at_or_above_profile;
    bool root;
  } cases[] = {
      {R"(C:\Users\a)", PathFlavour::windows, true, false},
      {R"(c:\users\A\)", PathFlavour::windows, true, false},
      {R"(C:\Users)", PathFlavour::windows, true, false},
      {R"(C:\Users\a\x\..)", PathFlavour::windows, true, false},
      {R"(C:\)", PathFlavour::windows, true, true},
      {R"(D:\)", PathFlavour::windows, false, true},
      {R"(D:\Core\..)", PathFlavour::windows, false, true},
      {R"(C:\Users\a\.palvane)", PathFlavour::windows, false, false},
      {R"(C:\Users\ab)", PathFlavour::windows, false, false},
      {"/home/a", PathFlavour::posix, true, false},
      {"/home/a/", PathFlavour::posix, true, false},
      {"/home", PathFlavour::posix, true, false},
      {"/", PathFlavour::posix, true, true},
      {"/home/a/../..", PathFlavour::posix, true, true},
      {"/home/A", PathFlavour::posix, false, false},
      {"/home/a/.palvane", PathFlavour::posix, false, false},
  };
  for (const auto& c : cases) {
    const std::string_view profile =
        c.flavour == PathFlavour::windows ? R"(C:\Users\a)" : "/home/a";
    EXPECT_EQ(is_folder_at_or_above(c.folder, profile, c.flavour), c.at_or_above_profile)
        << c.folder;
    EXPECT_EQ(is_root_folder(c.folder, c.flavour), c.root) << c.folder;
  }
}

TEST(DeleteWithin, DeletesATreeInsideItsRootWithoutEnteringLinks) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  const fs::path elsewhere = dir.path() / "elsewhere";
  write_file(elsewhere / "a" / "kept.txt");
  write_file(root / "tree" / "file.txt");
  // The directory link inside the tree points outside the root, so deleting the tree must remove
  // the link itself and leave elsewhere/a/kept.txt standing.
  fs::create_directory_symlink(elsewhere, root / "tree" / "junction");
  // The target of this link never exists.
  fs::create_symlink(dir.path() / "gone", root / "dangling");

  ASSERT_TRUE(delete_within(root / "tree", root).has_value());
  EXPECT_EQ(platform::entry_kind(root / "tree"), FileKind::absent);
  EXPECT_EQ(platform::entry_kind(elsewhere / "a" / "kept.txt"), FileKind::regular_file);

  // A link whose target is gone still exists, and goes.
  ASSERT_TRUE(delete_within(root / "dangling", root).has_value());
  EXPECT_EQ(platform::entry_kind(root / "dangling"), FileKind::absent);
  // Nothing there, nothing to do: even outside the root.
  EXPECT_TRUE(delete_within(dir.path() / "missing", root).has_value());
  // Deleting what is inside the root never touches the root itself.
  EXPECT_EQ(platform::entry_kind(root), FileKind::folder);
}

TEST(DeleteWithin, RefusesWhatLiesOutsideItsRootOrBeyondALink) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  const fs::path elsewhere = dir.path() / "elsewhere";
  write_file(root / "x" / "file.txt");
  write_file(dir.path() / "rootx" / "file.txt");
  write_file(elsewhere / "a" / "kept.txt");
  fs::create_directory_symlink(elsewhere, root / "link");

  // Each refused path comes with the file that must survive it: a sibling sharing the root's
  // prefix, and the root itself. root/x/.. resolves to the root even when the root is given with a
  // trailing separator, root/../rootx climbs out of it, and root/link/a lies outside once the link
  // is followed.
  const struct {
    fs::path path;
    fs::path root;
    fs::path stays;
  } cases[] = {
      {dir.path() / "rootx", root, dir.path() / "rootx" / "file.txt"},
      {root, root, root / "x" / "file.txt"},
      {root / "x" / "..", root / "", root / "x" / "file.txt"},
      {root / ".." / "rootx", root, dir.path() / "rootx" / "file.txt"},
      {root / "link" / "a", root, elsewhere / "a" / "kept.txt"},
  };
  for (const auto& c : cases) {
    const auto deleted = delete_within(c.path, c.root);
    ASSERT_FALSE(deleted.has_value()) << c.path;
    // The error names both the path and the root as they were given.
    EXPECT_EQ(deleted.error(),
              "Refusing to delete " + c.path.string() + " (outside " + c.root.string() + ").");
    EXPECT_EQ(platform::entry_kind(c.stays), FileKind::regular_file) << c.path;
  }
  // A relative path is judged from the current folder.
  const fs::path here = fs::current_path();
  // Run from root, "x" means root/x, which lies outside elsewhere; the working folder is restored
  // before any expectation can fail.
  fs::current_path(root);
  const auto relative = delete_within("x", dir.path() / "elsewhere");
  fs::current_path(here);
  EXPECT_EQ(relative.error(),
            "Refusing to delete x (outside " + (dir.path() / "elsewhere").string() + ").");
}

TEST(DeleteWithin, ReportsAFailedRemovalKeepingWhatWentBefore) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  write_file(root / "tree" / "stuck" / "file.txt");
  testing::ImmutableFile stuck(root / "tree" / "stuck" / "file.txt");
  if (!stuck.engaged()) {
    GTEST_SKIP() << "chattr +i needs root and a file system that supports it";
  }
  // Four more folders, each with a nested file, give the listing entries on either side of stuck.
  for (const char* name : {"s1", "s2", "s3", "s4"}) {
    write_file(root / "tree" / name / "deep" / "file.txt");
  }
  // The removal walks the folder in its listing order; what it met first is gone.
  std::vector<fs::path> before;
  // The entries listed before stuck are read from the same listing, since directory order is not
  // sorted.
  for (const auto& entry : fs::directory_iterator(root / "tree")) {
    if (entry.path().filename() == "stuck") {
      break;
    }
    before.push_back(entry.path());
  }

  const auto deleted = delete_within(root / "tree", root);
  ASSERT_FALSE(deleted.has_value());
  // os error 1 is EPERM, raised by the immutable file; the message names the folder that was asked
  // for, not the stuck file.
  EXPECT_EQ(deleted.error(),
            "Cannot delete " + (root / "tree").string() + ": Operation not permitted (os error 1)");
  // The immutable file survives while everything listed before it is already gone, so a failed
  // removal is not undone.
  EXPECT_EQ(platform::entry_kind(root / "tree" / "stuck" / "file.txt"), FileKind::regular_file);
  for (const fs::path& gone : before) {
    EXPECT_EQ(platform::entry_kind(gone), FileKind::absent) << gone;
  }
}

// Only a path that does not exist is nothing to delete; one that cannot be looked at is a failure,
// never a success that leaves it standing.
TEST(DeleteWithin, TellsAMissingPathFromOneItCannotInspect) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  write_file(root / "a file");
  // 300 bytes exceeds the 255-byte name limit of common Linux file systems, so looking the path up
  // fails with ENAMETOOLONG, os error 36.
  const std::string too_long(300, 'n');
  struct Row {
    fs::path path;
    std::optional<std::string> error;
  };
  // A path below a regular file cannot exist, so like a plain missing path it succeeds with
  // nothing deleted; only the overlong name is a failure.
  const std::vector<Row> rows{
      {root / "missing", std::nullopt},
      {root / "a file" / "below a file", std::nullopt},
      {root / too_long,
       "Cannot delete " + (root / too_long).string() + ": File name too long (os error 36)"},
  };
  for (const Row& row : rows) {
    // The trace is cut to 80 characters so the 300-character name does not swamp the output.
    SCOPED_TRACE(row.path.string().substr(0, 80));
    const auto deleted = delete_within(row.path, root);
    EXPECT_EQ(deleted.has_value(), !row.error);
    if (row.error) {
      EXPECT_EQ(deleted.error(), *row.error);
    }
  }
}

} // namespace
} // namespace palvane::coreinstall
