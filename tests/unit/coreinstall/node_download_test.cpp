/*
 * Tests download_node_runtime against a local release server. The fixture publishes a Node.js
 * distribution with a chosen kind of checksum list and chosen archive entries, then calls the
 * download with the home folder and the server's dist base while recording each progress message.
 * Each test then checks the runtime folder's tree, the paths the server was asked for and the
 * error text. The last test runs the download as a separate step process, ends it at three points,
 * and requires the next download to leave the same tree as an uncut one.
 */
#include "coreinstall/node_download.h"
#include "coreinstall/node_runtime.h"
#include "held_tar.h"
#include "platform/file_kind.h"
#include "release_test_files.h"
#include "support/cut_child.h"
#include "support/fake_core_release.h"
#include "support/release_server.h"
#include "support/temp_dir.h"
#include "support/windows_root.h"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <vector>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;

// Every published distribution and Windows build here names this version; kArchive is the zip that
// the checksum list must vouch for and that the download fetches.
const std::string kVersion = "v22.12.0";
const std::string kArchive = "node-v22.12.0-win-x64.zip";

// The Node version is read from built_with, so a value without the leading v, such as "22.12.0",
// makes the release unusable.
Asset build(const std::string& os, const std::string& arch, const std::string& built_with) {
  Asset asset;
  asset.name = "palvane-core-1.4.0-" + os + "-" + arch + ".zip";
  asset.os = os;
  asset.arch = arch;
  asset.node_abi = "127";
  asset.built_with_node = built_with;
  return asset;
}

Manifest manifest_of(std::vector<Asset> assets) {
  Manifest manifest;
  manifest.version = "1.4.0";
  manifest.assets = std::move(assets);
  return manifest;
}

// Paths are relative to folder, so a nested entry reads "a/b". An error stops the walk and keeps
// what was gathered, so a missing folder gives an empty set.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    entries.insert(fs::relative(entry->path(), folder).string());
  }
  return entries;
}

// A Node.js distribution on the release server and an empty Core home.
class DownloadNodeRuntime : public ::testing::Test {
protected:
  // node_ is where the unpacked node.exe must land: runtime/node-v22.12.0-win-x64/node.exe.
  DownloadNodeRuntime()
      : server_(served_.path()), node_(runtime() / "node-v22.12.0-win-x64" / "node.exe") {}

  fs::path runtime() const { return home_.path() / "runtime"; }

  // checksums names the form of checksum list the server writes; these tests use "good", "upper",
  // "crlf", "missing", "nameFirst" and "wrong".
  void publish(const std::string& checksums, json::Value entries = json::Value::array()) const {
    server_.publish_node({{"version", kVersion},
                          {"nodeExe", testing::node_wrapper_script(node_, testing::NodeWrapper())},
                          {"checksums", checksums},
                          {"entries", std::move(entries)}});
  }

  // Progress lines are appended to progress_ as they come, so a test can compare the whole
  // sequence.
  std::expected<fs::path, std::string> download(const Manifest& manifest) {
    return download_node_runtime(
        home_.path(), manifest, [this](std::string_view text) { progress_.emplace_back(text); },
        server_.dist_base());
  }

  // The last entry is the most recent request, which is the one the first test checks.
  std::vector<std::string> requested() const {
    std::vector<std::string> paths;
    for (const auto& request : server_.log()) {
      paths.push_back(request["path"].get<std::string>());
    }
    return paths;
  }

  testing::WindowsRoot root_;
  testing::TempDir served_;
  testing::TempDir home_;
  testing::ReleaseServer server_;
  fs::path node_;
  // One Windows x64 build made with kVersion, so the default download fetches kArchive.
  Manifest manifest_ = manifest_of({build("windows", "x64", kVersion)});
  std::vector<std::string> progress_;
};

// Each run starts with no runtime folder and no progress, and every list form must end in the same
// two entries with no .partial file left.
TEST_F(DownloadNodeRuntime, UnpacksTheVerifiedDistributionIntoTheRuntimeFolder) {
  for (const std::string checksums : {"good", "upper", "crlf"}) {
    publish(checksums);
    fs::remove_all(runtime());
    progress_.clear();
    const auto node = download(manifest_);
    ASSERT_TRUE(node) << checksums << ": " << node.error();
    EXPECT_EQ(*node, node_);
    EXPECT_EQ(tree(runtime()),
              (std::set<std::string>{"node-v22.12.0-win-x64", "node-v22.12.0-win-x64/node.exe"}))
        << checksums;
    EXPECT_EQ(read_node_abi(*node), "127");
    EXPECT_EQ(progress_,
              (std::vector<std::string>{"Downloading Node.js v22.12.0…", "Unpacking Node.js…"}));
  }
  // Checks the last request of the final run: the archive under /dist/<version>/.
  EXPECT_EQ(requested().back(), "/dist/v22.12.0/" + kArchive);
}

TEST_F(DownloadNodeRuntime, RefusesAnArchiveTheListDoesNotVouchFor) {
  // The message names the server's host and the archive, and a list with the name before the hash
  // counts as listing no checksum.
  const std::string no_checksum = "127.0.0.1 lists no checksum for " + kArchive + ".";
  const struct {
    std::string checksums;
    std::string error;
  } cases[] = {
      {"missing", no_checksum},
      {"nameFirst", no_checksum},
      {"wrong", "The Node.js download failed SHA-256 verification and was discarded."},
  };
  for (const auto& c : cases) {
    publish(c.checksums);
    const auto node = download(manifest_);
    ASSERT_FALSE(node) << c.checksums;
    EXPECT_EQ(node.error(), c.error);
    // After each refusal the runtime folder is absent, so nothing unverified stays on disk.
    EXPECT_EQ(platform::entry_kind(runtime()), FileKind::absent) << c.checksums;
  }
}

// The first case fails even though its second asset is valid, so only the first Windows x64 build
// is read; the second shows that an arm64 build does not count as a Windows build.
TEST_F(DownloadNodeRuntime, ReadsTheVersionFromTheFirstWindowsBuild) {
  const struct {
    std::vector<Asset> assets;
    std::string error;
  } cases[] = {
      {{build("windows", "x64", "22.12.0"), build("windows", "x64", kVersion)},
       "The Core release does not say which Node.js it was built with."},
      {{build("linux", "x64", kVersion), build("windows", "arm64", kVersion)},
       "This Core release has no Windows build."},
  };
  for (const auto& c : cases) {
    const auto node = download(manifest_of(c.assets));
    ASSERT_FALSE(node);
    EXPECT_EQ(node.error(), c.error);
  }
  // Both failures happen before any request or progress message.
  EXPECT_TRUE(requested().empty());
  EXPECT_TRUE(progress_.empty());
}

// A node.exe already at node_ that reports ABI 127 is returned as it is, with nothing fetched.
TEST_F(DownloadNodeRuntime, ReusesARuntimeAlreadyThere) {
  testing::make_node_wrapper(node_, "127");
  const auto node = download(manifest_);
  ASSERT_TRUE(node) << node.error();
  EXPECT_EQ(*node, node_);
  EXPECT_TRUE(requested().empty());
  EXPECT_TRUE(progress_.empty());
}

TEST_F(DownloadNodeRuntime, KeepsThePartialArchiveWhenTarCannotRun) {
  publish("good");
  fs::remove(root_.tool("tar.exe"));
  const auto node = download(manifest_);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "Cannot run Windows tar.");
  EXPECT_EQ(tree(runtime()), std::set<std::string>{"." + kArchive + ".partial"});
}

// Mode 0120777 makes the entry a symbolic link to a folder outside the home. The download refuses
// it, the runtime folder is empty afterwards and the file the link pointed at is untouched.
TEST_F(DownloadNodeRuntime, RefusesADistributionHoldingALink) {
  const testing::TempDir outside;
  write_file(outside.path() / "kept.txt", "kept");
  publish("good", json::Value::array({{{"name", "node-v22.12.0-win-x64/lib"},
                                       {"data", outside.path().string()},
                                       {"mode", 0120777}}}));
  const auto node = download(manifest_);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error(), "The Node.js download contains a link, which is not allowed.");
  EXPECT_TRUE(tree(runtime()).empty());
  EXPECT_EQ(read_file(outside.path() / "kept.txt"), "kept");
}

// A 256 KiB entry makes the archive large enough that half its size falls in the middle of the
// write. The uncut tree recorded first is what every later retry must reproduce.
TEST_F(DownloadNodeRuntime, ADownloadCutShortLeavesNothingOnceTheNextOneEnds) {
  const std::string folder = "node-v22.12.0-win-x64";
  const auto published = server_.publish_node(
      {{"version", kVersion},
       {"nodeExe", testing::node_wrapper_script(node_, testing::NodeWrapper())},
       {"entries", json::Value::array({{{"name", folder + "/lib.txt"},
                                        {"data", std::string(256 * 1024, 'x')}}})}});
  ASSERT_TRUE(download(manifest_));
  const std::set<std::string> uncut = tree(runtime());

  const struct {
    const char* cut;
    std::optional<std::string> tar_patterns; // what tar has unpacked when the process ends
    std::optional<std::uint64_t> file_size;  // where a write kills the process
    std::string left;                        // what the cut leaves in the runtime folder
  } cases[] = {
      {"mid Node.js archive write",
       {},
       published["size"].get<std::uint64_t>() / 2,
       "." + kArchive + ".partial"},
      {"mid Node.js unpack", folder + "/node.exe", {}, "." + folder + ".partial"},
      {"after the unpack, before the rename", "", {}, "." + folder + ".partial"},
  };
  for (const auto& c : cases) {
    fs::remove_all(runtime());
    const testing::TempDir marks;
    {
      std::optional<HeldTar> tar;
      if (c.tar_patterns) {
        // Only cases that stop during or after the unpack hold tar. An empty pattern lets it
        // unpack everything before it stops.
        tar.emplace(root_, *c.tar_patterns, marks.path() / "held");
      }
      // The step program runs the "node" download in a child process; with file_size set, a write
      // past that size ends it with SIGXFSZ.
      palvane::testing::CutChild step({PALVANE_COREINSTALL_STEP_PATH, "node", home_.path().string(),
                                       server_.dist_base(), kVersion},
                                      {.file_size = c.file_size});
      if (c.file_size) {
        EXPECT_EQ(step.wait_for_end(), "signal " + std::to_string(SIGXFSZ)) << c.cut;
      } else {
        // On a timeout, the failure message shows how the step ended.
        ASSERT_TRUE(step.wait_until([&] { return tar->held(); }))
            << c.cut << ": " << step.wait_for_end();
        // tar is killed first, while the step still runs, and then the step's whole group is
        // killed.
        tar->kill();
        step.kill_group();
      }
    }
    // The scope has ended, so any held tar has put tar.exe back and the retry below unpacks
    // normally.
    EXPECT_TRUE(tree(runtime()).contains(c.left)) << c.cut;

    const auto node = download(manifest_);
    ASSERT_TRUE(node) << c.cut << ": " << node.error();
    // The retry must clear the leftover .partial and end with exactly the uncut entries.
    EXPECT_EQ(tree(runtime()), uncut) << c.cut;
  }
}

} // namespace
} // namespace palvane::coreinstall
