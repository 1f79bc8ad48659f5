/*
 * Tests companion_update_apply end to end. It reads the feed from PALVANE_COMPANION_FEED, compares
 * versions, downloads and checks the executable, then hands the verified bytes to the replace
 * steps through a StepsDouble. A local UpdateFeedServer serves feed and download with faults set
 * per case. FeedEnvironment points the apply at it with proxies cleared. RunningCopy gives each
 * apply a fresh executable whose bytes and inode must survive any failure. The last test runs the
 * headless driver as a child, cuts it off mid-download or mid-write, and checks that the next
 * apply leaves the folder as a clean run does.
 */
#include "selfupdate/update_apply.h"
#include "selfupdate/update_paths.h"
#include "steps_double.h"
#include "support/cut_child.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/update_feed_server.h"
#include "updates/sha256.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace palvane::selfupdate {
namespace {

using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;
using palvane::testing::UpdateFeedServer;

constexpr std::string_view kRunningBytes = "the running version's bytes";
const std::string kFailedVerification =
    "The Companion download failed SHA-256 verification and was discarded.";

using ::palvane::testing::read_file;

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The feed of the fixture as the address, and no proxy in the way.
class FeedEnvironment {
public:
  // Proxy variables are cleared so the fetches reach the local server directly. Each ScopedEnv
  // puts its variable back when this object goes away.
  explicit FeedEnvironment(const std::string& feed_url) {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      settings_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    settings_.push_back(std::make_unique<ScopedEnv>("PALVANE_COMPANION_FEED", feed_url));
  }

private:
  std::vector<std::unique_ptr<ScopedEnv>> settings_;
};

// A copy of the running executable in a temporary folder, never one of the build's binaries.
class RunningCopy {
public:
  const std::filesystem::path& executable() const { return executable_; }

  RunningCopy() : executable_(folder_.path() / "palvane-companion") {
    std::ofstream(executable_, std::ios::binary) << kRunningBytes;
    inode_ = inode_of(executable_);
    // The double reports this copy as the running executable, so an apply acts on the temporary
    // file.
    steps.executable = executable_;
  }

  // Whether the apply left every file as it found it.
  void expect_untouched(const std::string& context) const {
    EXPECT_EQ(read_file(executable_), kRunningBytes) << context;
    EXPECT_EQ(inode_of(executable_), inode_) << context;
    EXPECT_FALSE(std::filesystem::exists(new_path_of(executable_))) << context;
    EXPECT_FALSE(std::filesystem::exists(old_path_of(executable_))) << context;
  }

  std::expected<void, std::string> apply(std::string_view version,
                                         std::string_view running = "0.2.1") {
    // The exit callback only counts, so a failure that still asked to exit shows as a non-zero
    // count.
    return companion_update_apply(
        version, running, [this] { ++exit_requests; }, steps);
  }

  StepsDouble steps;
  int exit_requests = 0;

private:
  TempDir folder_;
  std::filesystem::path executable_;
  ino_t inode_ = 0;
};

std::string error_of(const std::expected<void, std::string>& result) {
  return result ? std::string("(no error)") : result.error();
}

TEST(CompanionUpdateApply, EachFailureAnswersItsSentenceAndTouchesNoFile) {
  UpdateFeedServer server;
  FeedEnvironment environment(server.feed_url());
  // These are the bytes the fixture's download serves. The size cases below are this length plus
  // or minus one.
  const std::string exe_bytes = "MZ a stand-in Companion executable\n";
  // Every case must fail before anything is written. The argument must equal the feed's version
  // exactly, so "v0.2.2" is refused with the feed's own version. A running version that is equal,
  // newer or not comparable counts as up to date. A size off by one either way, extra bytes or
  // another hash all fail verification.
  const struct {
    std::string name;
    json::Value state; // null for the fixture's own feed
    std::string version;
    std::string running;
    std::string expected;
  } cases[] = {
      {"a feed over the cap",
       {{"feedFaults", {{"padTo", 1024 * 1024 + 1}}}},
       "0.2.2",
       "0.2.1",
       "The Companion update feed is not valid."},
      {"a duplicate member",
       {{"feedFaults", {{"duplicate", "sha256"}}}},
       "0.2.2",
       "0.2.1",
       "The Companion update feed is not valid."},
      {"a feed that is not there",
       {{"feedFaults", {{"status", 503}}}},
       "0.2.2",
       "0.2.1",
       "The Companion update feed returned HTTP 503."},
      {"the argument with a leading v",
       {},
       "v0.2.2",
       "0.2.1",
       "The feed now offers v0.2.2. Check again."},
      {"a feed that changed",
       {{"feed", {{"version", "0.2.3"}}}},
       "0.2.2",
       "0.2.1",
       "The feed now offers v0.2.3. Check again."},
      {"the running version", {}, "0.2.2", "0.2.2", "This Companion is already up to date."},
      {"an older version", {}, "0.2.2", "0.3.0", "This Companion is already up to date."},
      {"a running version that cannot be compared",
       {},
       "0.2.2",
       "dev",
       "This Companion is already up to date."},
      {"a 404",
       {{"exeFaults", {{"status", 404}}}},
       "0.2.2",
       "0.2.1",
       "The Companion download returned HTTP 404."},
      {"a size one byte larger",
       {{"feed", {{"size", exe_bytes.size() + 1}}}},
       "0.2.2",
       "0.2.1",
       kFailedVerification},
      {"a size one byte smaller",
       {{"feed", {{"size", exe_bytes.size() - 1}}}},
       "0.2.2",
       "0.2.1",
       kFailedVerification},
      {"bytes past the size",
       {{"exeFaults", {{"extraBytes", 1000}}}},
       "0.2.2",
       "0.2.1",
       kFailedVerification},
      {"a different hash",
       {{"feed", {{"sha256", std::string(64, 'a')}}}},
       "0.2.2",
       "0.2.1",
       kFailedVerification},
      {"a cut",
       {{"exeFaults", {{"cutAfter", 5}}}},
       "0.2.2",
       "0.2.1",
       "The Companion download was interrupted."},
  };
  for (const auto& c : cases) {
    // Each case starts from a reset server, then applies its own state only when it has one.
    server.reset();
    if (!c.state.is_null()) {
      server.configure(c.state);
    }
    RunningCopy copy;
    EXPECT_EQ(error_of(copy.apply(c.version, c.running)), c.expected) << c.name;
    // No write step at all: each case fails before the replace begins.
    EXPECT_EQ(copy.steps.count("write"), 0u) << c.name;
    EXPECT_EQ(copy.exit_requests, 0) << c.name;
    copy.expect_untouched(c.name);
  }
}

TEST(CompanionUpdateApply, TakesAnUpperCaseChecksumAndWritesOnlyOnceVerified) {
  UpdateFeedServer server;
  FeedEnvironment environment(server.feed_url());
  std::string published = updates::sha256_hex("MZ a stand-in Companion executable\n").text();
  // The published checksum is the hex digest of the served bytes in upper case. The apply must
  // still accept it, so the comparison ignores letter case.
  std::ranges::transform(published, published.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  server.configure({{"feed", {{"sha256", published}}}});
  RunningCopy copy;
  // A folder at the new path stops the write, so the verified bytes go no further.
  const std::filesystem::path new_path = new_path_of(copy.executable());
  std::filesystem::create_directory(new_path);
  const std::string error = error_of(copy.apply("0.2.2"));
  EXPECT_TRUE(error.starts_with("Cannot write " + new_path.string() + " (")) << error;
  EXPECT_TRUE(error.ends_with("). Move Palvane Companion to a folder you can write to.")) << error;
  // Exactly one write shows that the bytes passed verification and reached the write step.
  EXPECT_EQ(copy.steps.count("write"), 1u);
  EXPECT_EQ(read_file(copy.executable()), kRunningBytes);
  EXPECT_FALSE(std::filesystem::exists(old_path_of(copy.executable())));
}

TEST(CompanionUpdateApply, AnswersTheSystemsTextWhenTheExecutableCannotBeFound) {
  UpdateFeedServer server;
  FeedEnvironment environment(server.feed_url());
  RunningCopy copy;
  copy.steps.path_fault = "No such file or directory (os error 2)";
  // The system's text comes back as it is, with no sentence around it.
  EXPECT_EQ(error_of(copy.apply("0.2.2")), "No such file or directory (os error 2)");
  copy.expect_untouched("no path");
  // Nothing is downloaded without a place to put it.
  for (const json::Value& request : server.requests()) {
    EXPECT_EQ(request["path"].get<std::string>(), "/latest.json");
  }
}

TEST(CompanionUpdateApply, RefusesASecondApplyWhileOneRunsAndFreesItOnFailure) {
  // Held in an optional so the server can be torn down while the first apply is still waiting on
  // it.
  auto server = std::make_optional<UpdateFeedServer>();
  FeedEnvironment environment(server->feed_url());
  // The download holds before sending any bytes, keeping the first apply busy.
  server->configure({{"exeFaults", {{"stallAfter", 0}}}});
  RunningCopy first;
  auto running = std::async(std::launch::async, [&first] { return first.apply("0.2.2"); });
  // The first apply holds the download once the server has seen it ask.
  bool downloading = false;
  // Polls until the server has seen a request for something other than the feed, which can only be
  // the download.
  while (!downloading) {
    for (const json::Value& request : server->requests()) {
      downloading = downloading || request["path"].get<std::string>() != "/latest.json";
    }
  }
  RunningCopy second;
  // The second apply has its own copy and double, yet it is refused while the first one runs.
  EXPECT_EQ(error_of(second.apply("0.2.2")), "A Companion update is already in progress.");
  second.expect_untouched("the second apply");

  server.reset(); // the held download breaks off with the server
  EXPECT_EQ(error_of(running.get()), "The Companion download was interrupted.");
  first.expect_untouched("the first apply");
  RunningCopy third;
  // The third apply is not refused as in progress. It gets as far as the feed, now unreachable
  // because the server is gone, so the first apply's failure released its hold.
  EXPECT_EQ(error_of(third.apply("0.2.2")), "Could not reach the Companion update feed.");
}

// The name and size of every file in the folder.
std::set<std::string> files_of(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The size is part of each entry, so a partly written file differs from a complete one.
    files.insert(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
  }
  return files;
}

// The headless driver copied into a folder of its own, where it stands for the running program
// that an apply replaces: never the build's own binary.
class DriverCopy {
public:
  DriverCopy() : executable_(folder_.path() / "palvane-invoke") {
    // copy_file gives the driver a folder of its own, so the apply replaces the copy, not the
    // build's binary.
    std::filesystem::copy_file(PALVANE_INVOKE_PATH, executable_);
  }

  const std::filesystem::path& folder() const { return folder_.path(); }

  palvane::testing::CutChild start_apply(palvane::testing::CutChild::Limits limits = {}) const {
    // The driver is told it runs 0.2.1 and asked to apply 0.2.2.
    return palvane::testing::CutChild({executable_.string(), "--running-version", "0.2.1",
                                       "companion_update_apply", R"({"version":"0.2.2"})"},
                                      limits);
  }

private:
  TempDir folder_;
  std::filesystem::path executable_;
};

TEST(CompanionUpdateApply, AnApplyCutShortLeavesNothingOnceTheNextOneEnds) {
  UpdateFeedServer server;
  FeedEnvironment environment(server.feed_url());
  // The new version, started once it is in place, ends at once.
  const json::Value new_version = {
      {"exe", {{"name", "palvane-companion.exe"}, {"path", PALVANE_START_RECORDER_PATH}}}};
  server.configure(new_version);
  const auto new_size = std::filesystem::file_size(PALVANE_START_RECORDER_PATH);
  const DriverCopy clean;
  ASSERT_EQ(clean.start_apply().wait_for_end(), "exit 0");
  // The folder after a complete, uncut apply; every cut case must end up like this.
  const std::set<std::string> uncut = files_of(clean.folder());

  // The first case stalls the download halfway and kills the driver, leaving one file. The second
  // sets a file-size limit of half the new executable, so the write ends the process and leaves
  // one more file.
  const struct {
    const char* cut;
    json::Value exe_faults;                 // holding the download where the process ends
    std::optional<std::uint64_t> file_size; // where a write kills the process
    std::size_t files_left;                 // in the folder by the cut
  } cases[] = {
      {"mid self-update download", {{"stallAfter", new_size / 2}}, {}, 1},
      {"mid self-update write", json::Value::object(), new_size / 2, 2},
  };
  for (const auto& c : cases) {
    server.reset();
    server.configure(new_version);
    server.configure({{"exeFaults", c.exe_faults}});
    const DriverCopy copy;
    {
      // A write past the file-size limit raises SIGXFSZ, whose default action ends the process.
      auto apply = copy.start_apply({.file_size = c.file_size});
      if (c.file_size) {
        EXPECT_EQ(apply.wait_for_end(), "signal " + std::to_string(SIGXFSZ)) << c.cut;
      } else {
        // Two requests, the feed and the download, mean the driver is held mid-download. The whole
        // process group is then killed.
        ASSERT_TRUE(apply.wait_until([&] { return server.requests().size() == 2; }))
            << c.cut << ": " << apply.wait_for_end();
        apply.kill_group();
      }
    }
    EXPECT_EQ(files_of(copy.folder()).size(), c.files_left) << c.cut;

    server.configure({{"exeFaults", json::Value::object()}});
    EXPECT_EQ(copy.start_apply().wait_for_end(), "exit 0") << c.cut;
    // With the faults cleared, the next apply completes and the folder must match the uncut run,
    // so whatever the cut left has been cleared or replaced.
    EXPECT_EQ(files_of(copy.folder()), uncut) << c.cut;
  }
}

} // namespace
} // namespace palvane::selfupdate
