#include "platform/whole_file.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::platform {
namespace {

namespace fs = std::filesystem;
using ::palvane::testing::read_file;
using ::palvane::testing::write_file;

TEST(ReplaceWholeFile, ReplacesTheContentsKeepingTheModeAndLeavesNothingBeside) {
  testing::TempDir dir;
  const fs::path script = dir.path() / "service.mjs";
  write_file(script, "old text, longer than the new\n");
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat before {};
  ASSERT_EQ(::stat(script.c_str(), &before), 0);

  ASSERT_TRUE(replace_whole_file(script, "new\n").has_value());
  EXPECT_EQ(read_file(script), "new\n");
  struct stat after {};
  ASSERT_EQ(::stat(script.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceWholeFile, AFailureLeavesThePathAsItWasAndNoTemporaryFile) {
  testing::TempDir dir;
  write_file(dir.path() / "folder" / "inside.txt", "kept\n");
  const auto replaced = replace_whole_file(dir.path() / "folder", "text");
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file(dir.path() / "folder" / "inside.txt"), "kept\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  EXPECT_FALSE(replace_whole_file(dir.path() / "missing", "text").has_value());
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(ReadWholeFile, ReadsUpToItsLimitAndGivesTheSystemsText) {
  testing::TempDir dir;
  write_file(dir.path() / "a.txt", "12345");
  EXPECT_EQ(read_whole_file(dir.path() / "a.txt", 5), "12345");
  EXPECT_EQ(read_whole_file(dir.path() / "a.txt", 4),
            std::unexpected(std::string("File too large (os error 27)")));
  EXPECT_EQ(read_whole_file(dir.path() / "none.txt", 5),
            std::unexpected(std::string("No such file or directory (os error 2)")));
}

} // namespace
} // namespace palvane::platform
