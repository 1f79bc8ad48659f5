/*
 * Checks remove_tree, rename_folder, read_link_target and remove_link against real entries made in
 * a temporary folder. entry_kind, which does not follow links, shows what is left afterwards.
 * Links inside a tree, including links to folders outside it, must be removed as links and never
 * followed. Errors come back as the system's text with its error number.
 */
#include "platform/file_kind.h"
#include "platform/file_tree.h"
#include "platform/links.h"
#include "support/immutable_file.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <fstream>
#include <gtest/gtest.h>

namespace palvane::platform {
namespace {

namespace fs = std::filesystem;

using ::palvane::testing::write_file;

TEST(RemoveTree, RemovesLinksAsLinksAndNeverEntersThem) {
  testing::TempDir dir;
  const fs::path elsewhere = dir.path() / "elsewhere";
  write_file(elsewhere / "kept.txt");
  write_file(elsewhere / "inner" / "kept.txt");
  const fs::path tree = dir.path() / "tree";
  write_file(tree / "a.txt");
  write_file(tree / "deep" / "er" / "b.txt");
  fs::create_directory(tree / "empty");
  // Links to a folder and to a file outside the tree, and one that leads nowhere, all sit inside
  // the tree being removed.
  fs::create_directory_symlink(elsewhere, tree / "deep" / "to-folder");
  fs::create_symlink(elsewhere / "kept.txt", tree / "to-file");
  fs::create_symlink(dir.path() / "gone", tree / "dangling");

  ASSERT_TRUE(remove_tree(tree).has_value());
  // The whole tree is gone, while everything under elsewhere that its links led to remains.
  EXPECT_EQ(entry_kind(tree), FileKind::absent);
  EXPECT_EQ(entry_kind(elsewhere / "kept.txt"), FileKind::regular_file);
  EXPECT_EQ(entry_kind(elsewhere / "inner" / "kept.txt"), FileKind::regular_file);
}

TEST(RemoveTree, RemovesOneEntryOfEachKind) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "folder";
  write_file(folder / "kept.txt");
  write_file(dir.path() / "file");
  fs::create_directory_symlink(folder, dir.path() / "link");

  // A link at the top is the link, not the folder it leads to.
  ASSERT_TRUE(remove_tree(dir.path() / "link").has_value());
  // Only the link went; the folder it pointed to still holds its file.
  EXPECT_EQ(entry_kind(dir.path() / "link"), FileKind::absent);
  EXPECT_EQ(entry_kind(folder / "kept.txt"), FileKind::regular_file);

  ASSERT_TRUE(remove_tree(dir.path() / "file").has_value());
  EXPECT_EQ(entry_kind(dir.path() / "file"), FileKind::absent);

  // A missing path is an ENOENT error, not a removal of nothing.
  const auto missing = remove_tree(dir.path() / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(RemoveTree, StopsAtTheFirstFailureKeepingWhatWentBefore) {
  testing::TempDir dir;
  const fs::path tree = dir.path() / "tree";
  write_file(tree / "stuck" / "file");
  // Marking the file immutable makes its deletion fail. Without root or support for the flag, the
  // test is skipped.
  testing::ImmutableFile stuck(tree / "stuck" / "file");
  if (!stuck.engaged()) {
    GTEST_SKIP() << "chattr +i needs root and a file system that supports it";
  }
  write_file(tree / "other" / "file");

  const auto removed = remove_tree(tree);
  ASSERT_FALSE(removed.has_value());
  // The error is returned as the system reported it, and the stuck file remains.
  EXPECT_EQ(removed.error(), "Operation not permitted (os error 1)");
  EXPECT_EQ(entry_kind(tree / "stuck" / "file"), FileKind::regular_file);
}

TEST(RenameFolder, MovesAFolderButNeverOverAnother) {
  testing::TempDir dir;
  write_file(dir.path() / "from" / "a.txt");
  ASSERT_TRUE(rename_folder(dir.path() / "from", dir.path() / "to").has_value());
  EXPECT_EQ(entry_kind(dir.path() / "to" / "a.txt"), FileKind::regular_file);
  EXPECT_EQ(entry_kind(dir.path() / "from"), FileKind::absent);

  fs::create_directory(dir.path() / "other");
  // to already exists, so moving other onto it is refused with EEXIST, and to keeps its content.
  const auto refused = rename_folder(dir.path() / "other", dir.path() / "to");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "File exists (os error 17)");
  EXPECT_EQ(entry_kind(dir.path() / "to" / "a.txt"), FileKind::regular_file);
}

TEST(Links, ReadAndRemoveTheLinkItself) {
  testing::TempDir dir;
  const fs::path target = dir.path() / "target folder";
  write_file(target / "kept.txt");
  fs::create_directory_symlink(target, dir.path() / "link");
  fs::create_symlink("relative/gone", dir.path() / "dangling");

  // read_link_target returns the link's stored path unchanged. That is the absolute target for the
  // first link and the relative text of the dangling one, which is not resolved.
  EXPECT_EQ(read_link_target(dir.path() / "link"), target);
  EXPECT_EQ(read_link_target(dir.path() / "dangling"), fs::path("relative/gone"));
  // A real folder is no link and gives EINVAL; a missing path gives ENOENT.
  EXPECT_EQ(read_link_target(target).error(), "Invalid argument (os error 22)");
  EXPECT_EQ(read_link_target(dir.path() / "missing").error(),
            "No such file or directory (os error 2)");

  // Both a link to a folder and a dangling link are removed as links.
  ASSERT_TRUE(remove_link(dir.path() / "link").has_value());
  ASSERT_TRUE(remove_link(dir.path() / "dangling").has_value());
  EXPECT_EQ(entry_kind(dir.path() / "link"), FileKind::absent);
  EXPECT_EQ(entry_kind(target / "kept.txt"), FileKind::regular_file);
  // A real folder is no link, so it stays.
  EXPECT_EQ(remove_link(target).error(), "Invalid argument (os error 22)");
  EXPECT_EQ(entry_kind(target), FileKind::folder);
}

} // namespace
} // namespace palvane::platform
