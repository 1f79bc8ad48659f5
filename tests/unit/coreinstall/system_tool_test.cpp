#include "coreinstall/system_tool.h"
#include "platform/executable_path.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::ScopedEnv;

TEST(SystemToolPath, JoinsSystemRootSystem32AndTheTool) {
  const struct {
    std::string root;
    std::string expected;
  } cases[] = {
      {"/win", "/win/System32/tar.exe"},
      {"/win/", "/win/System32/tar.exe"}, // no second separator
      {"", "System32/tar.exe"},           // set but empty: relative
      {"relative/root", "relative/root/System32/tar.exe"},
  };
  for (const auto& c : cases) {
    ScopedEnv root("SystemRoot", c.root);
    EXPECT_EQ(system_tool_path("tar.exe").string(), c.expected) << '"' << c.root << '"';
  }
}

TEST(SystemToolPath, DefaultsToTheStandInRootBesideTheExecutable) {
  ScopedEnv root("SystemRoot", std::nullopt);
  ASSERT_TRUE(platform::executable_path().has_value()) << platform::executable_path().error();
  const auto folder = platform::executable_path()->parent_path();
  EXPECT_EQ(system_tool_path("schtasks.exe"),
            folder / "windows-root" / "System32" / "schtasks.exe");
  // The build puts the stand-ins there.
  EXPECT_TRUE(std::filesystem::exists(system_tool_path("schtasks.exe")));
  EXPECT_TRUE(std::filesystem::exists(powershell_path()));
}

TEST(PowershellPath, LiesInItsOwnFolderUnderSystem32) {
  ScopedEnv root("SystemRoot", "/win/");
  EXPECT_EQ(powershell_path().string(), "/win/System32/WindowsPowerShell/v1.0/powershell.exe");
}

} // namespace
} // namespace palvane::coreinstall
