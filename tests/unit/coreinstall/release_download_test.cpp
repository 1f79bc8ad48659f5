/*
 * Tests download_core_release, which fetches one release asset to a staging path, and
 * verify_staged_file, which checks a file already staged. The fixture publishes one padded release
 * on the local server and points the channel environment variable at it. It also keeps the
 * published zip bytes and asset record for comparison. The tests check four things: a file appears
 * only when size and SHA-256 match; a failure leaves the staging tree as it was; an asset URL
 * outside the channel path is refused; and two concurrent calls to the same destination both
 * succeed.
 */
#include "coreinstall/release_download.h"
#include "release_test_files.h"
#include "support/release_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using palvane::testing::ReleaseServer;
using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;

// One text for every size mismatch, whether the declared length or the streamed body is off.
const std::string wrong_size = "The Core download has the wrong size.";

// Lists every entry under folder as a path relative to it, folders included, so a test can compare
// the whole tree. An empty set means an empty folder.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.insert(fs::relative(entry.path(), folder).string());
  }
  return entries;
}

// A channel on the release server with one fake Core release, and an empty staging folder.
class ReleaseDownload : public ::testing::Test {
protected:
  // Members initialize in declaration order, which is why server_ follows served_, channel_ and
  // published_ follow server_, and destination_ comes after staging_ and asset_.
  ReleaseDownload()
      : server_(served_.path()),
        channel_("PALVANE_CORE_CHANNEL", server_.file_url("manifest.json")),
        published_(server_.publish({{"version", "1.4.0"}, {"padBytes", 300000}})),
        asset_(palvane::testing::published_asset(published_)),
        zip_(read_file(published_["path"].get<std::string>())),
        destination_(staging_.path() / "staging" / "1.4.0" / asset_.name) {}

  // Request paths in the server log carry the /channel/ prefix that file_url adds.
  std::string path_of(const std::string& name) const { return "/channel/" + name; }

  TempDir served_;
  TempDir staging_;
  ReleaseServer server_;
  ScopedEnv channel_;
  json::Value published_;
  Asset asset_;
  std::string zip_;
  fs::path destination_;
};

TEST_F(ReleaseDownload, StagesTheVerifiedFileAndNamesItself) {
  // The asset's size must equal the served bytes; otherwise the success below would not show a
  // real size check.
  ASSERT_EQ(asset_.size, zip_.size());
  const auto done = download_core_release(destination_, asset_);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read_file(destination_), zip_);
  // Only the staging folders and the final file exist afterwards, so no temporary file remains
  // beside it.
  EXPECT_EQ(tree(staging_.path()),
            (std::set<std::string>{"staging", "staging/1.4.0", "staging/1.4.0/" + asset_.name}));
  const json::Value log = server_.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], path_of(asset_.name));
  EXPECT_EQ(log[0]["userAgent"], "Palvane Companion");
}

TEST_F(ReleaseDownload, AFailureLeavesTheStagingTreeAsItWas) {
  const std::string file = path_of(asset_.name);
  Asset other_digest = asset_;
  // Changes the first hex digit ('0' becomes '1', anything else becomes '0') so the digest cannot
  // match the served file.
  other_digest.sha256[0] = other_digest.sha256[0] == '0' ? '1' : '0';
  Asset off_channel = asset_;
  // Same host and port, but a path outside /channel/.
  off_channel.url = server_.address() + "/elsewhere/" + asset_.name;
  const struct {
    const char* what;
    json::Value faults;
    Asset asset;
    std::string expected;
  } cases[] = {
      // Stalled after the head: only a refusal before the body ends this.
      {"declared one byte more", {{"lengthDelta", 1}, {"stallAfter", 0}}, asset_, wrong_size},
      {"declared one byte less", {{"lengthDelta", -1}, {"stallAfter", 0}}, asset_, wrong_size},
      {"chunked one byte short", {{"chunked", true}, {"bodyDelta", -1}}, asset_, wrong_size},
      {"chunked one byte long", {{"chunked", true}, {"bodyDelta", 1}}, asset_, wrong_size},
      {"another digest", json::Value::object(), other_digest,
       "The Core download failed SHA-256 verification and was discarded."},
      {"cut off", {{"cutAfter", 100000}}, asset_, "The Core download was interrupted."},
      {"not found", {{"status", 404}}, asset_, "The Core download returned HTTP 404."},
      {"a server error", {{"status", 503}}, asset_, "The Core download returned HTTP 503."},
      {"off the channel", json::Value::object(), off_channel,
       "The release asset is not hosted on the Palvane release channel."},
  };
  // Each case replaces the whole fault table, so no fault carries over. Afterwards even the
  // staging folders the call created must be gone.
  for (const auto& c : cases) {
    server_.set_faults({{file, c.faults}});
    const auto done = download_core_release(destination_, c.asset);
    EXPECT_EQ(done ? "ok" : done.error(), c.expected) << c.what;
    EXPECT_TRUE(tree(staging_.path()).empty()) << c.what;
  }

  // A folder that was there stays, empty as it was.
  fs::create_directories(destination_.parent_path());
  server_.set_faults({{file, {{"cutAfter", 100000}}}});
  // A cut transfer fails here too, but only what the call added may be removed.
  EXPECT_FALSE(download_core_release(destination_, asset_));
  EXPECT_EQ(tree(staging_.path()), (std::set<std::string>{"staging", "staging/1.4.0"}));
}

// Both the redirecting path and its target lie under /channel/. The upper-case digest must still
// verify, so the comparison ignores case.
TEST_F(ReleaseDownload, FollowsARedirectAndAcceptsAnUpperCaseChecksum) {
  const std::string moved = "moved-" + asset_.name;
  server_.set_faults({{path_of(moved), {{"redirect", server_.file_url(asset_.name)}}}});
  Asset asset = asset_;
  asset.url = server_.file_url(moved);
  for (char& c : asset.sha256) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto done = download_core_release(destination_, asset);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read_file(destination_), zip_);
}

// An older file at the destination is replaced. Then two threads download to the same destination
// at once, and both must succeed.
TEST_F(ReleaseDownload, ReplacesAnOlderFileAndServesTwoCallsAtOnce) {
  write_file(destination_, "an older release");
  ASSERT_TRUE(download_core_release(destination_, asset_));
  EXPECT_EQ(read_file(destination_), zip_);

  fs::remove(destination_);
  std::expected<void, std::string> first, second;
  std::thread one([&] { first = download_core_release(destination_, asset_); });
  std::thread two([&] { second = download_core_release(destination_, asset_); });
  one.join();
  two.join();
  EXPECT_TRUE(first) << first.error();
  EXPECT_TRUE(second) << second.error();
  EXPECT_EQ(read_file(destination_), zip_);
  // Only the asset remains in the version folder, so neither call's temporary file survives.
  EXPECT_EQ(tree(destination_.parent_path()), std::set<std::string>{asset_.name});
}

// A bare file name and a path ending in a separator are refused as staging paths. A parent that is
// a regular file fails at folder creation with the system's error text. In every case nothing is
// added to the tree.
TEST_F(ReleaseDownload, RefusesADestinationItCannotStage) {
  write_file(staging_.path() / "file", "x");
  const struct {
    fs::path destination;
    std::string expected;
  } cases[] = {
      {asset_.name, "Invalid staging path."},
      {staging_.path() / "folder" / "", "Invalid staging path."},
      {staging_.path() / "file" / "1.4.0" / asset_.name,
       "Cannot create " + (staging_.path() / "file" / "1.4.0").string() +
           ": Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    const auto done = download_core_release(c.destination, asset_);
    EXPECT_EQ(done ? "ok" : done.error(), c.expected) << c.destination;
  }
  EXPECT_EQ(tree(staging_.path()), std::set<std::string>{"file"});
}

// Only a regular file with both the right size and the right SHA-256 passes. Flipping one bit in
// the middle keeps the size but fails the digest. A folder or a missing path gives false rather
// than an error.
TEST_F(ReleaseDownload, VerifiesAStagedFileBySizeAndChecksum) {
  std::string longer = zip_ + "x";
  std::string changed = zip_;
  changed[changed.size() / 2] ^= 1;
  Asset upper = asset_;
  for (char& c : upper.sha256) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const fs::path folder = staging_.path();
  write_file(folder / "exact", zip_);
  write_file(folder / "longer", longer);
  write_file(folder / "shorter", zip_.substr(1));
  write_file(folder / "changed", changed);
  fs::create_directories(folder / "a-folder");
  const struct {
    const char* name;
    const Asset& asset;
    bool verified;
  } cases[] = {
      {"exact", asset_, true},     {"exact", upper, true},     {"missing", asset_, false},
      {"longer", asset_, false},   {"shorter", asset_, false}, {"changed", asset_, false},
      {"a-folder", asset_, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_staged_file(folder / c.name, c.asset), c.verified) << c.name;
  }
}

} // namespace
} // namespace palvane::coreinstall
