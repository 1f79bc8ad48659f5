/*
 * Runs the `core_layout` command through `run_invoke` inside a Windows-like root and checks its
 * single JSON answer: home, cabinet, and the installed and packaged flags. The fixture creates an
 * empty profile whose path holds a space, sets `USERPROFILE` to it and unsets `PALVANE_HOME`. Each
 * test then registers a service task, or breaks the task query, before asking. Every answer also
 * checks that the command exits 0 and leaves the profile's listing unchanged.
 */
#include "coreinstall/core_layout.h"
#include "service_task.h"
#include "support/invoke.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;
using palvane::testing::WindowsRoot;
using testing::quoted;
using testing::register_task;
using testing::write_file;
using testing::write_service_script;

// Every entry under the folder with its size, to show that nothing was written.
std::vector<std::string> tree_listing(const std::filesystem::path& folder) {
  // Entries come from a recursive walk whose order is unspecified, hence the sort. Non-regular
  // entries show `-` instead of a size, so any added entry or changed file size alters the
  // listing.
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto size = entry.is_regular_file() ? std::to_string(entry.file_size()) : "-";
    entries.push_back(entry.path().string() + " " + size);
  }
  std::ranges::sort(entries);
  return entries;
}

// Builds the expected reply with the same `to_json` and compact printer the command uses, wrapped
// as `{"ok":true,"value":...}`.
std::string layout_text(const std::filesystem::path& home, const std::filesystem::path& cabinet,
                        bool installed, bool packaged) {
  return json::to_compact_text(
      {{"ok", true}, {"value", to_json({home.string(), cabinet.string(), installed, packaged})}});
}

// A Windows-like root, and a fresh profile whose path holds a space.
class CoreLayoutCommand : public ::testing::Test {
protected:
  WindowsRoot root_;
  TempDir dir_;
  // Initialised from `dir_`, which is declared just above; members are built in declaration order,
  // so moving `dir_` below this line would read it before it exists.
  std::filesystem::path profile_ = dir_.path() / "Users" / "a b";
  ScopedEnv user_profile_{"USERPROFILE", profile_.string()};
  // Unset so that a `PALVANE_HOME` in the test runner's environment cannot change the home.
  ScopedEnv palvane_home_{"PALVANE_HOME", std::nullopt};

  void SetUp() override { std::filesystem::create_directories(profile_); }

  std::string core_layout_answer() {
    // The listing is taken before the run so that the comparison after it proves the command wrote
    // nothing into the profile.
    const auto before = tree_listing(profile_);
    const auto run = palvane::testing::run_invoke({"core_layout", "{}"});
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(tree_listing(profile_), before);
    // The answer is the last output line; when there is none, the error text is returned so that a
    // mismatch shows the command's message.
    return run.lines.empty() ? run.errors : json::to_compact_text(run.lines.back());
  }
};

// With nothing installed: home `<profile>/.palvane`, cabinet `<profile>/Palvane/Cabinet`, both
// flags false.
TEST_F(CoreLayoutCommand, AnswersTheDefaultLayoutForAFreshProfile) {
  EXPECT_EQ(core_layout_answer(), R"({"ok":true,"value":{"home":")" + profile_.string() +
                                      R"(/.palvane","cabinet":")" + profile_.string() +
                                      R"(/Palvane/Cabinet","installed":false,"packaged":false}})");
}

// The script names `Core Home` as its home and a module under `<home>/lib`, so the core is
// packaged. Because that home has no default name, the cabinet is `<home>/cabinet`.
TEST_F(CoreLayoutCommand, AnswersAPackagedCoreWithTheHomeItsScriptNames) {
  const auto home = dir_.path() / "Core Home";
  const auto script = dir_.path() / "svc" / "palvane-service.mjs";
  write_service_script(script, home / "lib" / "current" / "lib" / "api.mjs", home);
  register_task(root_, quoted("/usr/bin/node") + " " + quoted(script));
  EXPECT_EQ(core_layout_answer(), layout_text(home, home / "cabinet", true, true));
}

TEST_F(CoreLayoutCommand, AnswersACheckoutAsInstalledButNotPackaged) {
  const auto checkout = dir_.path() / "src" / "core";
  // A `.git` file at the checkout's top is enough to mark it as a source checkout.
  write_file(checkout / ".git", "gitdir: ../../.git/worktrees/core\n");
  const auto script = checkout / "service" / "dev-service.mjs";
  write_service_script(script, checkout / "packages" / "api" / "src" / "api.mjs", std::nullopt);
  // The task runs node through `conhost.exe --headless`; that prefix is skipped when the action is
  // read.
  register_task(root_, quoted(root_.tool("conhost.exe")) + " --headless " +
                           quoted("/usr/bin/node") + " " + quoted(script));
  // Without PALVANE_HOME the home lies two folders above the script.
  EXPECT_EQ(core_layout_answer(), layout_text(checkout, checkout / "cabinet", true, false));
}

// A failing task query, and a task whose script is gone, both fall back to profile rules with both
// flags false. Since only the older home's config exists, the home is `Palvane/.core` and the
// cabinet is the shared `Palvane/Cabinet`.
TEST_F(CoreLayoutCommand, AnswersTheDefaultLayoutWhenTheTaskCannotBeRead) {
  write_file(profile_ / "Palvane" / ".core" / "config.toml");
  const auto older = profile_ / "Palvane" / ".core";
  const auto expected = layout_text(older, profile_ / "Palvane" / "Cabinet", false, false);
  testing::replace_powershell(root_,
                              "echo 'The term Get-ScheduledTask is not recognized' >&2; exit 1");
  EXPECT_EQ(core_layout_answer(), expected) << "a broken PowerShell";
  testing::replace_powershell(root_, "echo '{\"execute\":\"/usr/bin/node\",\"arguments\":\"" +
                                         (dir_.path() / "gone.mjs").string() + "\"}'");
  EXPECT_EQ(core_layout_answer(), expected) << "a missing script";
}

// The JSON members come out in the fixed order home, cabinet, installed, packaged, which the text
// comparisons above rely on.
TEST(CoreLayoutRecord, HasItsMembersInOrder) {
  EXPECT_EQ(json::to_compact_text(to_json({"/h", "/c", true, false})),
            R"({"home":"/h","cabinet":"/c","installed":true,"packaged":false})");
}

} // namespace
} // namespace palvane::coreinstall
