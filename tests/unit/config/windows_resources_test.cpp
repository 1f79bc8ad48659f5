/*
 * Compiles the resource script with windres, converts the result back to a script listing, and
 * searches that listing for the version block, the icon group and the manifest. SetUp rebuilds the
 * listing in a fresh temporary folder before each test.
 */
#include "platform/process.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace palvane::config {
namespace {

const std::filesystem::path kScript =
    PALVANE_SOURCE_DIR "/src/desktop/windows/resources/palvane-companion.rc";

// Puts the fixed preprocessor and include folders ahead of the caller's arguments. If the tool
// cannot start, it records a failure and returns exit code 1, so the caller's success check fails
// as well.
platform::ChildRun windres(std::vector<std::string> arguments) {
  // The host's preprocessor stands in for MinGW's compiler, which is not installed.
  platform::ChildCommand command;
  command.program = PALVANE_WINDRES;
  command.arguments = {"--preprocessor=cpp", "--include-dir=" PALVANE_GENERATED_DIR,
                       "--include-dir=" PALVANE_SOURCE_DIR};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  auto run = platform::run_child(command);
  if (!run) {
    ADD_FAILURE() << "windres did not start: " << run.error();
    platform::ChildRun failed;
    failed.exit_code = 1;
    return failed;
  }
  return *run;
}

class WindowsResources : public ::testing::Test {
protected:
  // The second run reads the file the first run wrote, so the two must happen in this order. A
  // failing step stops the test before its body runs.
  void SetUp() override {
    const auto res = (folder_.path() / "palvane-companion.res").string();
    const auto compiled =
        windres({"--input=" + kScript.string(), "--output-format=res", "--output=" + res});
    ASSERT_TRUE(compiled.succeeded()) << compiled.standard_error;
    // Reading the compiled resources back as a script shows what the executable will carry.
    const auto listed = windres({"--input=" + res, "--output-format=rc"});
    ASSERT_TRUE(listed.succeeded()) << listed.standard_error;
    listing_ = listed.standard_output;
  }

  // A plain substring search over the whole listing, so a match may come from anywhere in it.
  bool lists(std::string_view text) const { return listing_.find(text) != std::string::npos; }

  palvane::testing::TempDir folder_;
  std::string listing_;
};

TEST_F(WindowsResources, VersionInformationCarriesTheIdentity) {
  // The version has four parts: the project version with a zero added. The trailing newline rules
  // out any further part.
  EXPECT_TRUE(lists(" FILEVERSION 0, 2, 1, 0\n")) << listing_;
  EXPECT_TRUE(lists(" PRODUCTVERSION 0, 2, 1, 0\n"));
  EXPECT_TRUE(lists("BLOCK \"000004B0\""));
  EXPECT_TRUE(lists("VALUE \"Translation\", 0x0, 1200\n"));
  EXPECT_TRUE(lists("VALUE \"CompanyName\", \"Brenvik\"\n"));
  EXPECT_TRUE(lists("VALUE \"FileDescription\", \"Palvane Companion\"\n"));
  EXPECT_TRUE(lists("VALUE \"ProductName\", \"Palvane Companion\"\n"));
  EXPECT_TRUE(lists("VALUE \"FileVersion\", \"0.2.1\"\n"));
  EXPECT_TRUE(lists("VALUE \"ProductVersion\", \"0.2.1\"\n"));
  EXPECT_TRUE(lists("VALUE \"LegalCopyright\", \"Copyright (C) Brenvik."));
  EXPECT_TRUE(lists("LANGUAGE 0, 0\n"));
}

TEST_F(WindowsResources, IconGroupHoldsTheSixSizes) {
  EXPECT_TRUE(lists("32512 14 /* RT_GROUP_ICON */")) << listing_;
  EXPECT_TRUE(lists("Has 6 elements."));
  // Each of the six entries is matched by its leading escaped bytes as the listing prints them,
  // followed by the same remainder.
  for (const std::string_view size : {"\"\\020\\020", "\"\\030\\030", "\"\\040\\040",
                                      "\"\\060\\060", "\"\\100\\100", "\"\\000\\000"}) {
    EXPECT_TRUE(lists(std::string(size) + "\\000\\000\", 1, 32,")) << size;
  }
}

TEST_F(WindowsResources, ManifestAsksOnlyForCommonControlsSix) {
  EXPECT_TRUE(lists("1 24 /* RT_MANIFEST */")) << listing_;
  // The listing doubles each quote inside the manifest text, hence the paired quotes.
  EXPECT_TRUE(lists("name=\"\"Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0\"\""));
  EXPECT_TRUE(lists("processorArchitecture=\"\"*\"\""));
  EXPECT_TRUE(lists("language=\"\"*\"\""));
  EXPECT_FALSE(lists("requestedExecutionLevel"));
  EXPECT_FALSE(lists("<application"));
}

} // namespace
} // namespace palvane::config
