/*
 * Tests find_node_runtime and read_node_abi. The fixture points PATH, ProgramFiles and
 * ProgramW6432 at folders inside a temporary work folder and unsets PALVANE_COMPANION_NODE. node()
 * plants node.exe scripts there that report an ABI and log their own path, so queries() shows
 * which candidates were asked and in what order. A candidate is chosen when the ABI it reports has
 * a build in the manifest.
 */
#include "coreinstall/node_runtime.h"
#include "release_test_files.h"
#include "support/fake_core_release.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/windows_root.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using testing::NodeWrapper;
using testing::ScopedEnv;

// With manifest_, ABI 127 matches the x64 build and ABI 115 only the arm64 one.
Asset build(const std::string& arch, const std::string& abi) {
  Asset asset;
  asset.name = "palvane-core-1.4.0-" + arch + "-" + abi + ".zip";
  asset.os = "windows";
  asset.arch = arch;
  asset.node_abi = abi;
  asset.built_with_node = "v22.12.0";
  return asset;
}

Manifest manifest_of(std::vector<Asset> assets) {
  Manifest manifest;
  manifest.version = "1.4.0";
  manifest.assets = std::move(assets);
  return manifest;
}

// Node installations in every place the search covers, each wrapper logging its ABI queries; the
// search path and program folders hold only the test's own.
class FindNodeRuntime : public ::testing::Test {
protected:
  FindNodeRuntime()
      : path_("PATH", (work_.path() / "bin").string()),
        program_files_("ProgramFiles", (work_.path() / "Program Files").string()),
        program_w6432_("ProgramW6432", (work_.path() / "Program W6432").string()),
        mode_("PALVANE_COMPANION_NODE", std::nullopt), home_(work_.path() / "home"),
        log_(work_.path() / "queries.log") {}

  // The script answers an ABI query in the way answer says and appends its path to log_.
  fs::path node(const fs::path& place, std::string abi,
                NodeWrapper::AbiAnswer answer = NodeWrapper::AbiAnswer::printed) const {
    const fs::path file = place / "node.exe";
    testing::make_node_wrapper(file, NodeWrapper{std::move(abi), answer, log_});
    return file;
  }
  fs::path on_path() const { return work_.path() / "bin"; }
  fs::path program_files() const { return work_.path() / "Program Files" / "nodejs"; }
  fs::path program_w6432() const { return work_.path() / "Program W6432" / "nodejs"; }
  fs::path runtime() const { return home_ / "runtime" / "node-v22.12.0-win-x64"; }

  // One path per logged line, in the order the nodes were asked.
  std::vector<fs::path> queries() const {
    std::vector<fs::path> asked;
    std::istringstream lines(read_file(log_));
    for (std::string line; std::getline(lines, line);) {
      asked.emplace_back(line);
    }
    return asked;
  }

  testing::WindowsRoot root_;
  testing::TempDir work_;
  ScopedEnv path_;
  ScopedEnv program_files_;
  ScopedEnv program_w6432_;
  ScopedEnv mode_;
  fs::path home_;
  fs::path log_;
  Manifest manifest_ = manifest_of({build("arm64", "115"), build("x64", "127")});
};

// Candidates are asked in the order PATH, ProgramFiles, ProgramW6432, then the home's runtime. 108
// has no build and 115 has only an arm64 one. The ProgramW6432 node prints 127 but exits 1, so it
// is passed over, and the home's runtime wins.
TEST_F(FindNodeRuntime, TriesEachPlaceInOrderUntilAnAbiHasABuild) {
  const fs::path where = node(on_path(), "108");
  const fs::path files = node(program_files(), "115"); // only an arm64 build
  const fs::path w6432 = node(program_w6432(), "127", NodeWrapper::AbiAnswer::printed_with_exit_1);
  const fs::path own = node(runtime(), "127");

  EXPECT_EQ(find_node_runtime(home_, manifest_), (NodeRuntime{own, "127"}));
  EXPECT_EQ(queries(), (std::vector<fs::path>{where, files, w6432, own}));
}

TEST_F(FindNodeRuntime, AsksANodeListedTwiceInARowOnce) {
  const fs::path where = node(on_path(), "108");
  const fs::path files = node(program_files(), "109", NodeWrapper::AbiAnswer::silent);
  {
    // where.exe ends with the ProgramFiles node, which is dropped as its neighbour.
    ScopedEnv path("PATH", on_path().string() + ":" + program_files().string());
    EXPECT_EQ(find_node_runtime(home_, manifest_), std::nullopt);
    EXPECT_EQ(queries(), (std::vector<fs::path>{where, files}));
  }
  // Clears the log so the second search's queries are counted alone.
  fs::remove(log_);
  // A repeat that is no neighbour stays.
  ScopedEnv path("PATH", program_files().string() + ":" + on_path().string());
  EXPECT_EQ(find_node_runtime(home_, manifest_), std::nullopt);
  // PATH lists files then where, and ProgramFiles adds files again after where, so that repeat is
  // asked a second time.
  EXPECT_EQ(queries(), (std::vector<fs::path>{files, where, files}));
}

// Only the exact value "download" limits the search to the home's runtime; "Download" searches
// every place again and finds the PATH node.
TEST_F(FindNodeRuntime, DownloadModeLooksOnlyAtItsOwnRuntimes) {
  const fs::path where = node(on_path(), "127");
  {
    ScopedEnv mode("PALVANE_COMPANION_NODE", "download");
    EXPECT_EQ(find_node_runtime(home_, manifest_), std::nullopt);
    EXPECT_TRUE(queries().empty());
    const fs::path own = node(runtime(), "127");
    EXPECT_EQ(find_node_runtime(home_, manifest_), (NodeRuntime{own, "127"}));
    EXPECT_EQ(queries(), std::vector<fs::path>{own});
  }
  ScopedEnv mode("PALVANE_COMPANION_NODE", "Download");
  EXPECT_EQ(find_node_runtime(home_, manifest_), (NodeRuntime{where, "127"}));
}

// PATH names the current folder, yet the node planted there is never asked; only the ProgramFiles
// one is.
TEST_F(FindNodeRuntime, NeverAsksANodeInTheCurrentFolder) {
  const fs::path planted = node(work_.path() / "here", "127");
  const fs::path files = node(program_files(), "127");
  ScopedEnv path("PATH", (work_.path() / "here").string());
  const fs::path before = fs::current_path();
  fs::current_path(work_.path() / "here");
  const auto found = find_node_runtime(home_, manifest_);
  // The current folder is restored right after the search, before any check runs.
  fs::current_path(before);
  EXPECT_EQ(found, (NodeRuntime{files, "127"}));
  EXPECT_EQ(queries(), std::vector<fs::path>{files});
}

// Surrounding white space is trimmed, so " 131 " reads as 131. An exit of 1, no output, a
// non-digit or full-width digits all give the same error, while a program that cannot run gives an
// error naming its path.
TEST(ReadNodeAbi, AcceptsOnlyDigitsFromACleanExit) {
  testing::TempDir dir;
  const struct {
    std::string abi;
    NodeWrapper::AbiAnswer answer;
    std::optional<std::string> read;
  } cases[] = {
      {"127", NodeWrapper::AbiAnswer::printed, "127"},
      {" 131 ", NodeWrapper::AbiAnswer::printed, "131"},
      {"127", NodeWrapper::AbiAnswer::printed_with_exit_1, std::nullopt},
      {"127", NodeWrapper::AbiAnswer::silent, std::nullopt},
      {"12a", NodeWrapper::AbiAnswer::printed, std::nullopt},
      {"１２", NodeWrapper::AbiAnswer::printed, std::nullopt}, // digits, but not ASCII ones
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "node.exe";
    fs::remove(file);
    testing::make_node_wrapper(file, NodeWrapper{c.abi, c.answer, std::nullopt});
    const auto abi = read_node_abi(file);
    if (c.read) {
      EXPECT_EQ(abi, *c.read) << c.abi;
    } else {
      EXPECT_EQ(abi.error(), "The service's Node did not report its ABI.") << c.abi;
    }
  }
  EXPECT_EQ(read_node_abi(dir.path() / "missing.exe").error(),
            "Cannot run the service's Node at " + (dir.path() / "missing.exe").string() + ".");
}

} // namespace
} // namespace palvane::coreinstall
