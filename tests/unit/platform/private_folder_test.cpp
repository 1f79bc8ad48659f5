/*
 * Runs make_private_folder once for each case in kCases, each naming what stood at the path before
 * and the umask in force. On success the folder must be a directory owned by this user with mode
 * exactly 0700. On refusal the call must give the exact message and leave the link, its target,
 * another user's folder or the file inside as it was. The parameterized fixture gives each case
 * its own temporary folder.
 */
#include "platform/private_folder.h"
#include "support/other_user_listener.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvane::platform {
namespace {

using testing::spare_uid;

// What stands at the folder's path before the call.
enum class Before { nothing, open_folder_with_file, link_to_open_folder, another_users_folder };

struct Case {
  std::string name;
  Before before;
  mode_t umask;
  std::string problem; // none: the folder is left private
};

// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The two missing-folder cases differ only in umask, so the resulting 0700 must not depend on it.
// Each refusal carries the exact tail of the expected message.
const Case kCases[] = {
    {"AMissingFolderUnderAStrictUmask", Before::nothing, 077, ""},
    {"AMissingFolderUnderTheUsualUmask", Before::nothing, 022, ""},
    {"AnOpenFolderWithAFile", Before::open_folder_with_file, 022, ""},
    {"ALinkToAnOpenFolder", Before::link_to_open_folder, 022, "it is a link"},
    {"AnotherUsersFolder", Before::another_users_folder, 022, "another user owns it"},
};

// The process's umask for the length of a test.
class ScopedUmask {
public:
  // umask returns the previous mask, which the destructor puts back; copying is deleted so the
  // mask is restored exactly once.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
  mode_t previous_;
};

// Uses lstat so a link is reported as the link itself. A failed call fails the test and returns a
// zeroed stat.
struct stat entry_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

class PrivateFolder : public ::testing::TestWithParam<Case> {
protected:
  // chmod after creating, so the folder is 0755 whatever the umask would have narrowed it to.
  void make_open_folder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  // dir_ is declared first, so it exists before folder_ and elsewhere_ are built from its path.
  testing::TempDir dir_;
  // Its parent is missing too, as for a first start in a fresh home.
  const std::filesystem::path folder_ = dir_.path() / "data" / "dev.example.private-folder-test";
  const std::filesystem::path elsewhere_ = dir_.path() / "elsewhere";
};

TEST_P(PrivateFolder, LeavesTheFolderToThisUserAloneOrRefusesAndChangesNothing) {
  const Case& c = GetParam();
  // Giving a folder to spare_uid with chown needs root, so that case is skipped without it.
  if (c.before == Before::another_users_folder && !testing::can_act_as_another_user()) {
    GTEST_SKIP() << "giving a folder to another user needs root";
  }
  switch (c.before) {
  case Before::nothing:
    break;
  case Before::open_folder_with_file:
    make_open_folder(folder_);
    std::ofstream(folder_ / "local storage") << "saved connections";
    ASSERT_EQ(chmod((folder_ / "local storage").c_str(), 0644), 0);
    break;
  case Before::link_to_open_folder:
    make_open_folder(elsewhere_);
    std::filesystem::create_directories(folder_.parent_path());
    // The link's parent is created first, so only the link itself stands at the folder's path.
    std::filesystem::create_directory_symlink(elsewhere_, folder_);
    break;
  case Before::another_users_folder:
    make_open_folder(folder_);
    ASSERT_EQ(chown(folder_.c_str(), spare_uid, spare_uid), 0);
    break;
  }

  const ScopedUmask mask(c.umask);
  const auto made = make_private_folder(folder_);

  if (c.problem.empty()) {
    ASSERT_TRUE(made.has_value()) << made.error();
    const struct stat folder = entry_of(folder_);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_uid, geteuid());
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
  } else {
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(),
              "the folder " + folder_.string() + " was not made private: " + c.problem);
  }
  switch (c.before) {
  case Before::nothing:
    break;
  case Before::open_folder_with_file:
    // The file inside keeps 0644, because only the folder itself is made private.
    EXPECT_EQ(entry_of(folder_ / "local storage").st_mode & 07777, 0644u);
    break;
  case Before::link_to_open_folder:
    // After the refusal the link is still a link, and the folder it points to is still 0755.
    EXPECT_TRUE(S_ISLNK(entry_of(folder_).st_mode));
    EXPECT_EQ(entry_of(elsewhere_).st_mode & 07777, 0755u);
    break;
  case Before::another_users_folder: {
    const struct stat folder = entry_of(folder_);
    EXPECT_EQ(folder.st_uid, spare_uid);
    EXPECT_EQ(folder.st_mode & 07777, 0755u);
    break;
  }
  }
}

// Each test is named after its case, so the names in kCases must be unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Starts, PrivateFolder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

} // namespace
} // namespace palvane::platform
