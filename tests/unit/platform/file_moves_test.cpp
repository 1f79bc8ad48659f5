/*
 * Checks the single-file operations delete_file, rename_file and write_fresh_file in a temporary
 * folder. Each returns an expected whose error is the system's text followed by its error number.
 * The failing cases also check that the entries they touched are left as they were.
 */
#include "platform/file_moves.h"
#include "platform/fresh_file.h"
#include "support/immutable_file.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::platform {
namespace {

using ::palvane::testing::read_file;

TEST(FileMoves, DeleteTakesFilesAndLinksButNeverAFolder) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "empty folder");
  std::ofstream(dir.path() / "target") << "kept";
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "link");

  // A folder, even an empty one, is refused with EISDIR and stays in place.
  EXPECT_EQ(delete_file(dir.path() / "empty folder"),
            std::unexpected(std::string("Is a directory (os error 21)")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "empty folder"));
  EXPECT_EQ(delete_file(dir.path() / "missing"),
            std::unexpected(std::string("No such file or directory (os error 2)")));
  // Deleting a link removes only the link; the file it pointed to keeps its content.
  EXPECT_TRUE(delete_file(dir.path() / "link").has_value());
  EXPECT_EQ(read_file(dir.path() / "target"), "kept");
}

TEST(FileMoves, RenameReplacesAFileButNotAFolder) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "a") << "a";
  std::ofstream(dir.path() / "b") << "b";
  std::filesystem::create_directories(dir.path() / "folder" / "inside");
  // Renaming onto an existing file replaces it, so b now holds a's bytes.
  EXPECT_TRUE(rename_file(dir.path() / "a", dir.path() / "b").has_value());
  EXPECT_EQ(read_file(dir.path() / "b"), "a");
  // Renaming a file onto a folder fails with EISDIR, and the file keeps its place and content.
  EXPECT_EQ(rename_file(dir.path() / "b", dir.path() / "folder"),
            std::unexpected(std::string("Is a directory (os error 21)")));
  EXPECT_EQ(read_file(dir.path() / "b"), "a");
}

TEST(FreshFile, ReplacesWhateverWasThereWithoutFollowingALink) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "target") << "not to be written through";
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "new");
  // A strict umask is set around the write to show that the requested mode is applied in full. A
  // plain create would get 0755 & ~077 = 0700, yet the file must end as 0755.
  const mode_t previous = umask(077);
  const auto written = write_fresh_file(dir.path() / "new", "fresh bytes", 0755);
  umask(previous);

  ASSERT_TRUE(written.has_value()) << written.error();
  struct stat info {};
  // lstat, not stat, so a link still standing at the path would show as a link rather than as its
  // target.
  ASSERT_EQ(lstat((dir.path() / "new").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(read_file(dir.path() / "new"), "fresh bytes");
  EXPECT_EQ(read_file(dir.path() / "target"), "not to be written through");
}

// What stands in the way and cannot be deleted is the cause reported, not the open's "exists".
TEST(FreshFile, AFolderInTheWayIsAnError) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "new" / "inside");
  EXPECT_EQ(write_fresh_file(dir.path() / "new", "bytes", 0755),
            std::unexpected(std::string("Is a directory (os error 21)")));
  // The refusal leaves the folder and its content in place.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new" / "inside"));
}

TEST(FreshFile, ALeftoverThatCannotBeDeletedIsAnError) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "new") << "leftover";
  testing::ImmutableFile pinned(dir.path() / "new");
  // ImmutableFile may fail to set the flag, and the test is then skipped rather than failed.
  if (!pinned.engaged()) {
    GTEST_SKIP() << "needs root and a file system with the immutable flag";
  }
  EXPECT_EQ(write_fresh_file(dir.path() / "new", "bytes", 0755),
            std::unexpected(std::string("Operation not permitted (os error 1)")));
  // The leftover keeps its bytes after the refusal.
  EXPECT_EQ(read_file(dir.path() / "new"), "leftover");
}

} // namespace
} // namespace palvane::platform
