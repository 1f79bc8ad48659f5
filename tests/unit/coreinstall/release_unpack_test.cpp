/*
 * Tests unpack_core_release, which runs the Windows tar tool to unpack a release zip into
 * lib/<version>. It works through a hidden lib/.<version>.partial folder that is then renamed into
 * place. The fixture provides a Windows tool root, a home with an empty lib folder, and a release
 * server that publishes zips with knobs for extra, omitted or linked entries. Further tests cover
 * a version folder already holding lib/api.mjs, which is accepted without reading the zip, and
 * leftovers from earlier attempts, which are cleared. Entries that are links or reach outside must
 * fail without trace, and a run killed mid-unpack must be cleaned up by the next one.
 */
#include "coreinstall/release_unpack.h"
#include "held_tar.h"
#include "platform/file_kind.h"
#include "release_test_files.h"
#include "support/cut_child.h"
#include "support/immutable_file.h"
#include "support/release_server.h"
#include "support/temp_dir.h"
#include "support/tools_log.h"
#include "support/windows_root.h"

#include <gtest/gtest.h>
#include <set>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;

// The layout error, naming lib\api.mjs with a Windows separator.
const std::string runnable_layout =
    "The Core release did not unpack to a runnable layout (lib\\api.mjs).";

// Lists every entry under folder relative to it, folders included, so leftovers of any kind show
// up in comparisons.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.insert(fs::relative(entry.path(), folder).string());
  }
  return entries;
}

// A home with an empty lib folder, Windows tools, and fake Core zips from the release server.
class ReleaseUnpack : public ::testing::Test {
protected:
  // lib_ is created up front so every test starts with an existing, empty lib folder.
  ReleaseUnpack() : server_(served_.path()), lib_(home_.path() / "lib") {
    fs::create_directories(lib_);
  }

  // Publishes a 1.4.0 release with the given knobs and returns the path of its zip on disk.
  fs::path publish(const json::Value& knobs) const {
    json::Value release = knobs;
    release["version"] = "1.4.0";
    return server_.publish(release)["path"].get<std::string>();
  }

  // The Windows tools the unpack runs, such as tar.exe, come from here.
  testing::WindowsRoot root_;
  testing::TempDir served_;
  testing::TempDir home_;
  testing::ReleaseServer server_;
  fs::path lib_;
};

TEST_F(ReleaseUnpack, UnpacksIntoTheVersionFolderThroughATemporaryOne) {
  const fs::path zip = publish(json::Value::object());
  const auto unpacked = unpack_core_release(zip, lib_, "1.4.0");
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(*unpacked, lib_ / "1.4.0");
  // Only the version folder remains in lib, so the partial folder was renamed rather than left
  // beside it.
  EXPECT_EQ(tree(lib_), (std::set<std::string>{"1.4.0", "1.4.0/lib", "1.4.0/lib/api.mjs",
                                               "1.4.0/lib/cli.mjs", "1.4.0/package.json"}));
  EXPECT_EQ(read_file(lib_ / "1.4.0" / "lib" / "api.mjs"), "export const version = \"1.4.0\";\n");
}

// Because lib/api.mjs is already present, the call succeeds even though the zip does not exist.
// The empty tools log shows that no tool was run.
TEST_F(ReleaseUnpack, AnswersACompleteFolderWithoutReadingTheZip) {
  write_file(lib_ / "1.4.0" / "lib" / "api.mjs", "kept");
  testing::ToolsLog tools;
  const auto unpacked = unpack_core_release(served_.path() / "missing.zip", lib_, "1.4.0");
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(*unpacked, lib_ / "1.4.0");
  EXPECT_EQ(read_file(lib_ / "1.4.0" / "lib" / "api.mjs"), "kept");
  EXPECT_TRUE(tools.tools().empty());
}

// A stale partial folder is removed. A version folder without api.mjs counts as incomplete and is
// replaced by a full unpack, as the rewritten cli.mjs shows.
TEST_F(ReleaseUnpack, ClearsWhatAnEarlierAttemptLeft) {
  write_file(lib_ / ".1.4.0.partial" / "lib" / "old.mjs", "old");
  write_file(lib_ / "1.4.0" / "lib" / "cli.mjs", "incomplete");
  const auto unpacked = unpack_core_release(publish(json::Value::object()), lib_, "1.4.0");
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(platform::entry_kind(lib_ / ".1.4.0.partial"), FileKind::absent);
  EXPECT_EQ(read_file(lib_ / "1.4.0" / "lib" / "cli.mjs"),
            "#!/usr/bin/env node\nconsole.log(\"1.4.0\");\n");
}

// When the incomplete version folder cannot be removed, the error names it with the system's text,
// and no partial folder is left.
TEST_F(ReleaseUnpack, ReportsALeftoverThatCannotBeCleared) {
  write_file(lib_ / "1.4.0" / "lib" / "stuck.mjs", "stuck");
  testing::ImmutableFile stuck(lib_ / "1.4.0" / "lib" / "stuck.mjs");
  if (!stuck.engaged()) {
    GTEST_SKIP() << "chattr +i needs root and a file system that supports it";
  }
  const auto unpacked = unpack_core_release(publish(json::Value::object()), lib_, "1.4.0");
  ASSERT_FALSE(unpacked);
  EXPECT_EQ(unpacked.error(), "Cannot clear incomplete " + (lib_ / "1.4.0").string() +
                                  ": Operation not permitted (os error 1)");
  EXPECT_EQ(platform::entry_kind(lib_ / ".1.4.0.partial"), FileKind::absent);
}

// Each archive must fail and leave lib empty, the home holding only lib, and the outside folder
// untouched. A top-level folder, a parent entry and a file through a linked folder all end in the
// layout error. An entry with symbolic-link mode 0120777 is refused by name.
TEST_F(ReleaseUnpack, RefusesArchivesThatWouldEscapeOrHoldLinks) {
  const testing::TempDir outside;
  const std::string link_text = "The Core release contains a link, which is not allowed.";
  const struct {
    std::string name;
    json::Value knobs;
    std::string error;
  } cases[] = {
      {"top-level folder", {{"topFolder", "palvane-core"}}, runnable_layout},
      {"parent entry",
       {{"entries", json::Value::array({{{"name", "../../escaped.txt"}, {"data", "x"}}})}},
       runnable_layout},
      {"link as api.mjs",
       {{"omit", json::Value::array({"lib/api.mjs"})},
        {"entries", json::Value::array(
                        {{{"name", "lib/api.mjs"}, {"data", "/etc/passwd"}, {"mode", 0120777}}})}},
       link_text},
      {"link to a folder",
       {{"entries",
         json::Value::array(
             {{{"name", "lib/elsewhere"}, {"data", outside.path().string()}, {"mode", 0120777}}})}},
       link_text},
      {"file through a linked folder",
       {{"entries",
         json::Value::array(
             {{{"name", "lib/elsewhere"}, {"data", outside.path().string()}, {"mode", 0120777}},
              {{"name", "lib/elsewhere/planted.txt"}, {"data", "x"}}})}},
       runnable_layout},
  };
  for (const auto& c : cases) {
    const auto unpacked = unpack_core_release(publish(c.knobs), lib_, "1.4.0");
    ASSERT_FALSE(unpacked) << c.name;
    EXPECT_EQ(unpacked.error(), c.error) << c.name;
    EXPECT_TRUE(tree(lib_).empty()) << c.name;
    EXPECT_EQ(tree(home_.path()), std::set<std::string>{"lib"}) << c.name;
    EXPECT_TRUE(tree(outside.path()).empty()) << c.name;
  }
}

// An absolute entry name is written under the version folder at its path without the root, and
// nothing appears at the absolute path itself.
TEST_F(ReleaseUnpack, KeepsALeadingSlashEntryInsideTheRelease) {
  const fs::path absolute = served_.path() / "absolute.txt";
  const fs::path zip =
      publish({{"entries", json::Value::array({{{"name", absolute.string()}, {"data", "x"}}})}});
  const auto unpacked = unpack_core_release(zip, lib_, "1.4.0");
  ASSERT_TRUE(unpacked) << unpacked.error();
  EXPECT_EQ(platform::entry_kind(absolute), FileKind::absent);
  EXPECT_EQ(platform::entry_kind(lib_ / "1.4.0" / absolute.relative_path()),
            FileKind::regular_file);
}

// A helper process runs the unpack step while a held tar stops once the patterns are unpacked;
// both are then killed. This leaves a .<version>.partial folder. The next unpack of 1.4.0 must
// produce exactly the tree of an uncut unpack into a clean folder.
TEST_F(ReleaseUnpack, AnUnpackCutShortLeavesNothingOnceTheNextOneEnds) {
  const auto zip_of = [this](const std::string& version) {
    return fs::path(server_.publish({{"version", version}})["path"].get<std::string>());
  };
  const testing::TempDir clean;
  ASSERT_TRUE(unpack_core_release(zip_of("1.4.0"), clean.path(), "1.4.0"));
  const std::set<std::string> uncut = tree(clean.path());

  const struct {
    const char* cut;
    std::string tar_patterns; // what tar has unpacked when the process ends
    std::string cut_version;
  } cases[] = {
      {"mid-unpack", "lib/api.mjs", "1.4.0"},
      {"after the unpack, before the rename", "", "1.4.0"},
      {"mid-unpack of another version", "lib/api.mjs", "1.3.0"},
  };
  for (const auto& c : cases) {
    // lib_ is cleared each round so that only the cut run's leftovers are present.
    fs::remove_all(lib_);
    const testing::TempDir marks;
    {
      const HeldTar tar(root_, c.tar_patterns, marks.path() / "held");
      palvane::testing::CutChild step({PALVANE_COREINSTALL_STEP_PATH, "unpack",
                                       zip_of(c.cut_version).string(), lib_.string(),
                                       c.cut_version});
      // If tar is never held, the message shows how the step process ended.
      ASSERT_TRUE(step.wait_until([&] { return tar.held(); }))
          << c.cut << ": " << step.wait_for_end();
      tar.kill();
      // The step is stopped before it can finish, so the partial folder checked next must still
      // exist.
      step.kill_group();
    }
    EXPECT_EQ(platform::entry_kind(lib_ / ("." + c.cut_version + ".partial")), FileKind::folder)
        << c.cut;

    const auto unpacked = unpack_core_release(zip_of("1.4.0"), lib_, "1.4.0");
    ASSERT_TRUE(unpacked) << c.cut << ": " << unpacked.error();
    // A leftover partial folder of another version must be gone too, since the uncut tree has
    // none.
    EXPECT_EQ(tree(lib_), uncut) << c.cut;
  }
}

// Without tar.exe the unpack fails with a fixed message, and no version folder is created.
TEST_F(ReleaseUnpack, ReportsAMissingTar) {
  fs::remove(root_.tool("tar.exe"));
  const auto unpacked = unpack_core_release(publish(json::Value::object()), lib_, "1.4.0");
  ASSERT_FALSE(unpacked);
  EXPECT_EQ(unpacked.error(), "Cannot run Windows tar to unpack Core.");
  EXPECT_EQ(platform::entry_kind(lib_ / "1.4.0"), FileKind::absent);
}

} // namespace
} // namespace palvane::coreinstall
