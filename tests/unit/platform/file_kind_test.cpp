/*
 * Checks that entry_kind reports what stands at a path itself while target_kind reports what a
 * link leads to. The entries are a file, a folder, a FIFO, three links and missing paths, all
 * built in a temporary folder.
 */
#include "platform/file_kind.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::platform {
namespace {

TEST(FileKind, TellsEntriesApartWithAndWithoutFollowingLinks) {
  testing::TempDir dir;
  const auto& d = dir.path();
  std::ofstream(d / "file") << "x";
  std::filesystem::create_directory(d / "folder");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(d / "file", d / "link-to-file");
  std::filesystem::create_directory_symlink(d / "folder", d / "link-to-folder");
  std::filesystem::create_symlink(d / "missing", d / "broken-link");

  // A FIFO is neither a file nor a folder and reads as other. A broken link is a link as an entry
  // but absent as a target. A path that runs through a regular file is absent both ways.
  const struct {
    std::string name;
    FileKind entry;
    FileKind target;
  } cases[] = {
      {"missing", FileKind::absent, FileKind::absent},
      {"file", FileKind::regular_file, FileKind::regular_file},
      {"folder", FileKind::folder, FileKind::folder},
      {"fifo", FileKind::other, FileKind::other},
      {"link-to-file", FileKind::link, FileKind::regular_file},
      {"link-to-folder", FileKind::link, FileKind::folder},
      {"broken-link", FileKind::link, FileKind::absent},
      {"file/below", FileKind::absent, FileKind::absent}, // a file on the way is no folder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry_kind(d / c.name), c.entry) << c.name;
    EXPECT_EQ(target_kind(d / c.name), c.target) << c.name;
  }
}

} // namespace
} // namespace palvane::platform
