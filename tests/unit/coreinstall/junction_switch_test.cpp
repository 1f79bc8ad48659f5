#include "coreinstall/junction_switch.h"
#include "platform/file_kind.h"
#include "release_test_files.h"
#include "support/temp_dir.h"
#include "support/tools_log.h"
#include "support/windows_root.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;

TEST(WithoutVerbatimPrefix, StripsTheLeadingForms) {
  const struct {
    std::string_view target;
    std::string_view previous;
  } cases[] = {
      {R"(\??\C:\Users\u\.palvane\lib\1.3.0)", R"(C:\Users\u\.palvane\lib\1.3.0)"},
      {R"(\\?\C:\Users\u\.palvane\lib\1.3.0)", R"(C:\Users\u\.palvane\lib\1.3.0)"},
      {R"(C:\Users\u\.palvane\lib\1.3.0)", R"(C:\Users\u\.palvane\lib\1.3.0)"},
      {R"(\??\)", ""}, // the prefix alone is four bytes, so it goes
      {R"(\??)", R"(\??)"},
      {"\\??\\C:\\\xff", "\\??\\C:\\\xff"}, // not UTF-8: kept as read
      {R"(\\?\\??\x)", R"(\??\x)"},         // one prefix only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_verbatim_prefix(c.target), c.previous) << c.target;
  }
}

// A home's lib folder with two releases and Windows tools.
class SwitchJunction : public ::testing::Test {
protected:
  SwitchJunction() : lib_(home_.path() / "lib with space"), junction_(lib_ / "current") {
    write_file(lib_ / "1.3.0" / "lib" / "api.mjs", "1.3.0");
    write_file(lib_ / "1.4.0 new" / "lib" / "api.mjs", "1.4.0");
  }

  testing::WindowsRoot root_;
  testing::TempDir home_;
  fs::path lib_;
  fs::path junction_;
};

TEST_F(SwitchJunction, MakesMovesAndRemovesTheJunction) {
  const auto made = switch_junction(junction_, lib_ / "1.3.0");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, std::nullopt);
  EXPECT_EQ(read_file(junction_ / "lib" / "api.mjs"), "1.3.0");

  const auto moved = switch_junction(junction_, lib_ / "1.4.0 new");
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(*moved, lib_ / "1.3.0");
  EXPECT_EQ(read_file(junction_ / "lib" / "api.mjs"), "1.4.0");

  const auto removed = switch_junction(junction_, std::nullopt);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(*removed, lib_ / "1.4.0 new");
  EXPECT_EQ(platform::entry_kind(junction_), FileKind::absent);
  EXPECT_EQ(read_file(lib_ / "1.4.0 new" / "lib" / "api.mjs"), "1.4.0");

  // Nothing there and nothing asked: nothing to do, no tool started.
  testing::ToolsLog tools;
  const auto nothing = switch_junction(junction_, std::nullopt);
  ASSERT_TRUE(nothing) << nothing.error();
  EXPECT_EQ(*nothing, std::nullopt);
  EXPECT_TRUE(tools.tools().empty());
}

TEST_F(SwitchJunction, RefusesARealFolderOrFileInItsPlace) {
  write_file(junction_ / "lib" / "api.mjs", "real");
  write_file(lib_ / "file", "file");
  for (const fs::path& place : {junction_, lib_ / "file"}) {
    for (const auto& target :
         {std::optional<fs::path>(lib_ / "1.3.0"), std::optional<fs::path>()}) {
      const auto refused = switch_junction(place, target);
      ASSERT_FALSE(refused) << place;
      EXPECT_EQ(refused.error(),
                place.string() + " is a real directory, not a junction; refusing to replace it.");
    }
  }
  EXPECT_EQ(read_file(junction_ / "lib" / "api.mjs"), "real");
  EXPECT_EQ(read_file(lib_ / "file"), "file");
}

TEST_F(SwitchJunction, RefusesPathsThatCmdWouldActOn) {
  ASSERT_TRUE(switch_junction(junction_, lib_ / "1.3.0"));
  for (const std::string name : {"100%", "a^b", "a!b", "a\"b", "a\nb"}) {
    write_file(lib_ / name / "lib" / "api.mjs", name);
    for (const auto& [place, target] :
         {std::pair{junction_, lib_ / name}, std::pair{lib_ / name / "current", lib_ / "1.3.0"}}) {
      const auto refused = switch_junction(place, target);
      ASSERT_FALSE(refused) << name;
      EXPECT_EQ(refused.error(), "Cannot point " + place.string() + " at " + target.string() +
                                     ": a path holds %, !, ^, a double quote or a control "
                                     "character.");
    }
  }
  EXPECT_EQ(read_file(junction_ / "lib" / "api.mjs"), "1.3.0");

  // Removing builds no command line, so such a path is no obstacle there.
  fs::create_directory_symlink(lib_ / "1.3.0", lib_ / "100%" / "current");
  const auto removed = switch_junction(lib_ / "100%" / "current", std::nullopt);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(*removed, lib_ / "1.3.0");
  EXPECT_EQ(platform::entry_kind(lib_ / "100%" / "current"), FileKind::absent);
}

TEST_F(SwitchJunction, ReportsAFailedMklinkWithItsOutput) {
  ASSERT_TRUE(switch_junction(junction_, lib_ / "1.3.0"));
  const fs::path cmd = root_.tool("cmd.exe");
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"echo '  Access is denied.  '; echo ignored >&2; exit 1", "Access is denied."},
      {"echo; echo '\033[31mThe system cannot find the path specified.\033[0m' >&2; exit 2",
       "The system cannot find the path specified."},
  };
  for (const auto& c : cases) {
    fs::remove(cmd);
    write_file(cmd, "#!/bin/sh\n" + c.script + "\n");
    fs::permissions(cmd, fs::perms::owner_all);
    const auto failed = switch_junction(junction_, lib_ / "1.4.0 new");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "mklink /J failed: " + c.error);
    EXPECT_EQ(platform::entry_kind(junction_), FileKind::absent);
  }
  fs::remove(cmd);
  const auto missing = switch_junction(junction_, lib_ / "1.4.0 new");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Cannot run mklink.");
}

// What a failed switch left, put back to what stood before; a link whose target could not be read
// is not guessed at.
TEST_F(SwitchJunction, PutsBackWhatStoodBeforeOrSaysWhyNot) {
  const fs::path old_release = lib_ / "1.3.0";
  const fs::path new_release = lib_ / "1.4.0 new";
  const struct {
    std::string name;
    std::optional<fs::path> left; // where the junction points after the failed switch
    JunctionBefore before;
    std::optional<fs::path> after; // none: absent
    std::optional<std::string> error;
  } cases[] = {
      {"removed, made again", std::nullopt, {FileKind::link, old_release}, old_release, {}},
      {"moved, moved back", new_release, {FileKind::link, old_release}, old_release, {}},
      {"made where none stood, removed", new_release, {FileKind::absent, {}}, std::nullopt, {}},
      {"as it was", old_release, {FileKind::link, old_release}, old_release, {}},
      {"removed, its target never read",
       std::nullopt,
       {FileKind::link, std::nullopt},
       std::nullopt,
       "where " + junction_.string() + " pointed before could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(switch_junction(junction_, c.left));
    const auto put_back = put_junction_back(junction_, c.before);
    EXPECT_EQ(put_back ? std::nullopt : std::optional(put_back.error()), c.error);
    EXPECT_EQ(junction_target(junction_), c.after);
  }
}

} // namespace
} // namespace palvane::coreinstall
