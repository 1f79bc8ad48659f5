/*
 * Tests how the Core update status is worked out and reported. require_local_core accepts only
 * loopback addresses, in a normal form, and to_json writes the six-member record.
 * core_update_status_of combines the address, the scheduled task, the service's Node ABI, Core's
 * /health version and the release channel's manifest into one status word with a detail. The
 * CoreUpdateStatusOf fixture gives each test a profile, a release server and a fake Core answering
 * 1.4.0, and tests register the task themselves when they need one. CoreUpdateCommands runs the
 * same work through the headless invoke driver, in parallel and in processes killed mid-download,
 * to show what staging holds afterwards.
 */
#include "coreinstall/core_update_status_of.h"
#include "coreinstall/local_core.h"
#include "coreinstall/release_download.h"
#include "release_test_files.h"
#include "service_task.h"
#include "support/cut_child.h"
#include "support/fake_core.h"
#include "support/fake_core_release.h"
#include "support/invoke.h"
#include "support/loopback_server.h"
#include "support/release_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <set>

namespace palvane::coreinstall {
namespace {

namespace fs = std::filesystem;
using palvane::testing::FakeCore;
using palvane::testing::NodeWrapper;
using palvane::testing::ReleaseServer;
using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;
using palvane::testing::WindowsRoot;
using Text = std::optional<std::string>;

const std::string not_this_computer =
    "Core updates can only be applied to Palvane Core running on this computer.";
const std::string not_installed = "Core is not installed on this computer.";
const std::string not_answering =
    "Core is not answering /health, so its installed version is unknown.";

// The record as the page receives it, written out member by member.
std::string record(const std::string& status, const Text& installed, const Text& latest,
                   const Text& notes, const std::string& detail, const Text& location) {
  // An absent member is written as JSON null, not left out, so every record has all six keys in
  // the same order.
  const auto text_or_null = [](const Text& text) {
    return text ? json::Value(*text) : json::Value(nullptr);
  };
  return json::to_compact_text({{"status", status},
                                {"installed", text_or_null(installed)},
                                {"latest", text_or_null(latest)},
                                {"notes", text_or_null(notes)},
                                {"detail", detail},
                                {"location", text_or_null(location)}});
}

std::string closed_address() {
  return "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port());
}

// Every entry below the folder with the size of each file, to show what changed.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> entries;
  // Files carry their size, so a file rewritten to another length shows as a change, as does any
  // added or removed entry.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    entries.insert(entry.is_regular_file() ? name + " " + std::to_string(entry.file_size()) : name);
  }
  return entries;
}

std::string ok(const std::string& record_text) {
  // The headless driver answers a command in this wrapping, so record() texts can be compared
  // directly with its answers.
  return R"({"ok":true,"value":)" + record_text + "}";
}

TEST(CoreUpdateRecord, HasItsSixMembersInOrderAndAFreshOneHasOnlyItsWordAndDetail) {
  EXPECT_EQ(json::to_compact_text(to_json(CoreUpdateStatus("unknown", "Why."))),
            R"({"status":"unknown","installed":null,"latest":null,"notes":null,)"
            R"("detail":"Why.","location":null})");
  CoreUpdateStatus full("ready", "v1.5.0 downloaded and verified.");
  full.installed = "1.4.0";
  full.latest = "1.5.0";
  full.notes = "Fixes.";
  full.location = "/home/a/.palvane";
  EXPECT_EQ(json::to_compact_text(to_json(full)),
            record("ready", "1.4.0", "1.5.0", "Fixes.", "v1.5.0 downloaded and verified.",
                   "/home/a/.palvane"));
}

TEST(RequireLocalCore, AnswersTheNormalFormOfAnAddressOnThisComputerOnly) {
  const struct {
    std::string endpoint;
    std::string expected;
  } cases[] = {
      {"http://127.0.0.1:7437", "http://127.0.0.1:7437"},
      {"http://localhost:7437/", "http://localhost:7437"},
      {" HTTP://LocalHost:7437// ", "http://localhost:7437"},
      {"http://[::1]:7437", "http://[::1]:7437"},
      {"http://[0:0:0:0:0:0:0:1]:7437/", "http://[::1]:7437"},
      {"https://127.0.0.1:7437", "https://127.0.0.1:7437"},
      {"http://192.168.1.20:7437", not_this_computer},
      {"http://127.0.0.2:7437", not_this_computer},
      {"http://localhost.example:7437", not_this_computer},
      {"not a url", "Enter a valid cabinet API address."},
      {"http://127.0.0.1:7437/?token=1",
       "Use an HTTP or HTTPS API address without embedded credentials, a query, or a fragment."},
      {"ftp://127.0.0.1",
       "Use an HTTP or HTTPS API address without embedded credentials, a query, or a fragment."},
  };
  for (const auto& c : cases) {
    const auto local = require_local_core(c.endpoint);
    // Either the normal form or the refusal text is compared, so one table covers both outcomes.
    EXPECT_EQ(local ? local->text() : local.error(), c.expected) << c.endpoint;
  }
}

// A fresh profile with a space in its path, a release channel, a fake Core answering /health at
// a free port and a node.exe of ABI 127; the scheduled task is registered by each test.
class CoreUpdateStatusOf : public ::testing::Test {
protected:
  // The profile folder is created before anything is installed under it, and node_ is a wrapper
  // whose ABI query answers 127.
  void SetUp() override {
    fs::create_directories(profile_);
    palvane::testing::make_node_wrapper(node_, "127");
  }

  // A task running a packaged service script of the home with this node.exe.
  void register_packaged_service(const fs::path& node) const {
    // Both paths are quoted in the task's command line because the profile ("a b") and the Node
    // folder ("node js") contain spaces.
    const fs::path script = palvane::testing::fake_service_script(home_);
    testing::write_service_script(script, home_ / "lib" / "current" / "lib" / "api.mjs", home_);
    testing::register_task(root_, testing::quoted(node) + " " + testing::quoted(script));
  }

  // Returns what the server published, from which tests take the asset through published_asset.
  json::Value publish(const std::string& version, json::Value knobs = json::Value::object()) {
    knobs["version"] = version;
    return server_.publish(knobs);
  }

  std::string status_of(const std::string& endpoint, Downloading downloading = Downloading::off,
                        const std::string& channel = "") const {
    // An empty channel means the fixture's channel_, so a test passes a channel only to use
    // another one.
    return json::to_compact_text(to_json(
        core_update_status_of(endpoint, channel.empty() ? channel_ : channel, downloading)));
  }

  // The requests for the channel's files so far.
  std::vector<std::string> served_paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : server_.log()) {
      paths.push_back(entry["path"]);
    }
    return paths;
  }

  WindowsRoot root_;
  TempDir dir_;
  // profile_, home_, staging_ and node_ are built from dir_, which is declared above them, just as
  // channel_ depends on server_ and server_ on served_.
  fs::path profile_ = dir_.path() / "Users" / "a b";
  ScopedEnv user_profile_{"USERPROFILE", profile_.string()};
  // PALVANE_HOME is unset for the test, so records expect the home at profile_/.palvane under the
  // USERPROFILE set above.
  ScopedEnv palvane_home_{"PALVANE_HOME", std::nullopt};
  fs::path home_ = profile_ / ".palvane";
  fs::path staging_ = home_ / "staging";
  fs::path node_ = dir_.path() / "node js" / "node.exe";
  TempDir served_;
  ReleaseServer server_{served_.path()};
  std::string channel_ = server_.file_url("manifest.json");
  std::string missing_channel_ = server_.file_url("missing.json");
  ScopedEnv channel_env_{"PALVANE_CORE_CHANNEL", channel_};
  // Core answers /health with version 1.4.0 unless a test reconfigures it.
  FakeCore core_{json::Value{{"version", "1.4.0"}}};
};

TEST_F(CoreUpdateStatusOf, AnAddressThatIsNoLocalCoreIsUnknownAndNothingIsAsked) {
  register_packaged_service(node_);
  publish("1.5.0");
  // Publishing is itself logged by the server, so the log is cleared to leave only what the status
  // asks for.
  server_.clear_log();
  for (const auto& [endpoint, detail] :
       {std::pair<std::string, std::string>{"http://192.168.1.20:7437", not_this_computer},
        {"not a url", "Enter a valid cabinet API address."}}) {
    EXPECT_EQ(status_of(endpoint), record("unknown", {}, {}, {}, detail, {})) << endpoint;
  }
  // A refused address stops the work before the channel or Core is contacted.
  EXPECT_TRUE(server_.log().empty());
  EXPECT_TRUE(core_.requests().empty());
}

TEST_F(CoreUpdateStatusOf, WithoutATaskIsNotInstalledAndReportsWhatAnswered) {
  const FakeCore ipv6(FakeCore::Host{"::1"}, {{"version", "1.4.1"}});
  const std::string port = core_.port();
  // Without a registered task the status is not-installed with a null location, yet installed
  // still comes from whichever Core answers /health and latest from the channel.
  const struct {
    std::string endpoint;
    json::Value notes; // the knob: null leaves the member out of the manifest
    std::string channel;
    Text installed;
    Text latest;
    Text reported_notes;
  } cases[] = {
      {core_.address(), "Fixes.", channel_, "1.4.0", "1.5.0", "Fixes."},
      {"http://localhost:" + port + "/", "", channel_, "1.4.0", "1.5.0", {}},
      {ipv6.address(), nullptr, channel_, "1.4.1", "1.5.0", {}},
      {closed_address(), "Fixes.", channel_, {}, "1.5.0", "Fixes."},
      {core_.address(), "Fixes.", missing_channel_, "1.4.0", {}, {}},
  };
  // Each case republishes with its own notes: an empty string is reported as null, as is a member
  // left out, and a failing channel leaves both latest and notes null.
  for (const auto& c : cases) {
    publish("1.5.0", {{"notes", c.notes}});
    EXPECT_EQ(status_of(c.endpoint, Downloading::on, c.channel),
              record("not-installed", c.installed, c.latest, c.reported_notes, not_installed, {}))
        << c.endpoint << " " << c.channel;
  }
  // Even with Downloading::on, nothing is staged when no service is installed.
  EXPECT_FALSE(fs::exists(staging_));
}

TEST_F(CoreUpdateStatusOf, AFoundServiceThatCannotBeJudgedIsUnknownWithTheReason) {
  const fs::path silent_node = dir_.path() / "silent" / "node.exe";
  // The silent wrapper exists and runs but gives no ABI answer, whereas missing_node is never
  // created at all.
  palvane::testing::make_node_wrapper(
      silent_node, NodeWrapper{.answer = NodeWrapper::AbiAnswer::silent, .query_log = {}});
  const fs::path missing_node = dir_.path() / "gone" / "node.exe";
  const json::Value plain = json::Value::object();
  // Each case breaks one input, and the record still carries what could be learned, with the home
  // as location since a service was found. The third case shows that when both the channel and
  // Core fail, the channel's failure is the detail.
  const struct {
    const char* what;
    json::Value release;
    std::string endpoint;
    std::string channel;
    fs::path node;
    std::string detail;
  } cases[] = {
      {"the channel fails", plain, core_.address(), missing_channel_, node_,
       "The Palvane release channel returned HTTP 404."},
      {"Core does not answer", plain, closed_address(), channel_, node_, not_answering},
      {"the channel fails and Core does not answer", plain, closed_address(), missing_channel_,
       node_, "The Palvane release channel returned HTTP 404."},
      {"the node is silent", plain, core_.address(), channel_, silent_node,
       "The service's Node did not report its ABI."},
      {"the node is missing", plain, core_.address(), channel_, missing_node,
       "Cannot run the service's Node at " + missing_node.string() + "."},
      {"the asset is no zip",
       {{"wrong", json::Value::array({"name"})}},
       core_.address(),
       channel_,
       node_,
       "The release asset name is invalid."},
      {"the asset lies elsewhere",
       {{"wrong", json::Value::array({"url"})}},
       core_.address(),
       channel_,
       node_,
       "The release asset is not hosted on the Palvane release channel."},
  };
  for (const auto& c : cases) {
    register_packaged_service(c.node);
    publish("1.5.0", c.release);
    // For example, the "Core does not answer" case uses closed_address() with channel_, so
    // installed is null while latest is 1.5.0 and notes are "Release 1.5.0.".
    const bool answers = c.endpoint == core_.address();
    const bool fetched = c.channel == channel_;
    EXPECT_EQ(status_of(c.endpoint, Downloading::on, c.channel),
              record("unknown", answers ? Text("1.4.0") : Text(), fetched ? Text("1.5.0") : Text(),
                     fetched ? Text("Release 1.5.0.") : Text(), c.detail, home_.string()))
        << c.what;
  }
  EXPECT_FALSE(fs::exists(staging_));
}

TEST_F(CoreUpdateStatusOf, ATaskThatCannotBeReadIsUnknownWithTheQuerysText) {
  publish("1.5.0");
  // PowerShell is replaced by a script that writes an error and exits 1, so querying the task
  // fails while Core and the channel still answer.
  testing::replace_powershell(root_,
                              "echo 'The term Get-ScheduledTask is not recognized' >&2; exit 1");
  // The failed query leaves location null, though installed, latest and notes are still filled
  // from /health and the channel.
  EXPECT_EQ(status_of(core_.address()), record("unknown", "1.4.0", "1.5.0", "Release 1.5.0.",
                                               "Could not query the Palvane scheduled task.", {}));
}

TEST_F(CoreUpdateStatusOf, ComparesTheInstalledVersionWithTheChannelsAsTheyStand) {
  register_packaged_service(node_);
  // A pre-release ranks below its release (1.2.3-rc.1 below 1.2.3), and an equal or newer
  // installed version is up to date. A leading v and zero padding still parse (v01.3.0 above
  // 1.2.9), and pre-release parts rank among themselves (beta.2 above beta.1). dev and an empty
  // version cannot be compared. With Downloading::off an available release is named but not
  // fetched.
  const struct {
    std::string installed;
    std::string latest;
    std::string status;
    std::string detail;
  } cases[] = {
      {"1.2.3-rc.1", "1.2.3", "available",
       "v1.2.3 is available (palvane-core-1.2.3-windows-x64.zip); it has not been downloaded."},
      {"1.2.3", "1.2.3-rc.1", "up-to-date", "v1.2.3 is the latest published Core."},
      {"1.2.3", "1.2.3", "up-to-date", "v1.2.3 is the latest published Core."},
      {"1.3.0", "1.2.9", "up-to-date", "v1.3.0 is the latest published Core."},
      {"v01.3.0", "1.2.9", "up-to-date", "v01.3.0 is the latest published Core."},
      {"1.3.0-beta.2", "1.3.0-beta.1", "up-to-date", "v1.3.0-beta.2 is the latest published Core."},
      {"dev", "1.4.0", "unknown", "Cannot compare installed version dev with v1.4.0."},
      {"", "1.4.0", "unknown", "Cannot compare installed version  with v1.4.0."},
  };
  for (const auto& c : cases) {
    // Only Core's /health answer and the published version change per case; the task stays
    // registered from the start.
    core_.configure({{"version", c.installed}});
    publish(c.latest);
    EXPECT_EQ(status_of(core_.address()),
              record(c.status, c.installed, c.latest, "Release " + c.latest + ".", c.detail,
                     home_.string()))
        << c.installed << " against " << c.latest;
  }
}

TEST_F(CoreUpdateStatusOf, ANewerReleaseWithoutABuildForTheServicesNodeIsIncompatible) {
  register_packaged_service(node_);
  const std::string detail =
      "v1.5.0 has no windows-x64 build for Node ABI 127 (" + node_.string() + ").";
  // Each knob moves one attribute of the published build away from what the service needs
  // (windows, x64, ABI 127); any one mismatch makes the newer release incompatible, with the
  // service's Node path in the detail.
  const json::Value builds[] = {
      {{"arch", "arm64"}},
      {{"nodeAbi", "115"}},
      {{"os", "linux"}},
  };
  for (const auto& build : builds) {
    publish("1.5.0", build);
    EXPECT_EQ(status_of(core_.address(), Downloading::on),
              record("incompatible", "1.4.0", "1.5.0", "Release 1.5.0.", detail, home_.string()))
        << build;
  }
  // Incompatibility is decided without downloading, so staging is never created.
  EXPECT_FALSE(fs::exists(staging_));
}

TEST_F(CoreUpdateStatusOf, ACheckWhoseDownloadFailsLeavesTheStagingFolderAsItWas) {
  register_packaged_service(node_);
  // A file of this version is already staged, so the test can see that a failed download neither
  // removes nor adds anything.
  palvane::testing::write_file(staging_ / "1.5.0" / "notes.txt", "kept");
  const auto before = tree(staging_);
  const struct {
    json::Value release;
    json::Value faults;
    std::string detail;
  } cases[] = {
      {{{"wrong", json::Value::array({"sha256"})}},
       json::Value::object(),
       "The Core download failed SHA-256 verification and was discarded."},
      {{{"wrong", json::Value::array({"size"})}},
       json::Value::object(),
       "The Core download has the wrong size."},
      {json::Value::object(), {{"status", 404}}, "The Core download returned HTTP 404."},
  };
  for (const auto& c : cases) {
    const auto published = publish("1.5.0", c.release);
    // Faults are keyed by the zip's server path, so the manifest is still served normally.
    const std::string zip = "/channel/" + published["asset"]["name"].get<std::string>();
    server_.set_faults({{zip, c.faults}});
    EXPECT_EQ(status_of(core_.address(), Downloading::on),
              record("unknown", "1.4.0", "1.5.0", "Release 1.5.0.", c.detail, home_.string()))
        << c.detail;
    // A download that fails its SHA-256 or size check, or returns 404, ends as unknown with that
    // reason while the folder stays exactly as before.
    EXPECT_EQ(tree(staging_), before) << c.detail;
  }
}

TEST_F(CoreUpdateStatusOf, ACheckReplacesAStagedFileThatDoesNotVerify) {
  register_packaged_service(node_);
  const auto published = publish("1.5.0");
  const Asset asset = palvane::testing::published_asset(published);
  const fs::path staged = staging_ / "1.5.0" / asset.name;
  // A file at the final name with the wrong contents is not taken as ready: the check downloads
  // again, and the staged file then verifies.
  palvane::testing::write_file(staged, "a download cut short");
  const std::string ready = record("ready", "1.4.0", "1.5.0", "Release 1.5.0.",
                                   "v1.5.0 downloaded and verified.", home_.string());
  EXPECT_EQ(status_of(core_.address(), Downloading::on), ready);
  EXPECT_TRUE(verify_staged_file(staged, asset));
}

// The commands themselves, through the headless driver.
class CoreUpdateCommands : public CoreUpdateStatusOf {
protected:
  std::string args() const { return json::to_compact_text({{"endpoint", core_.address()}}); }
  std::string answer_of(const std::string& command) const {
    return json::to_compact_text(palvane::testing::invoke(command, args()));
  }

  // A check in a process of its own, for a test to end wherever it likes.
  palvane::testing::CutChild start_check() const {
    // A separate process of the invoke binary lets a test kill a check part way through a
    // download, which a call inside this process would not allow.
    return palvane::testing::CutChild({PALVANE_INVOKE_PATH, "core_update_check", args()});
  }

  // The sizes of the download's temporary files in the version's staging folder.
  std::vector<std::uintmax_t> partial_sizes(const std::string& version) const {
    std::vector<std::uintmax_t> sizes;
    std::error_code error;
    // The error_code overloads make a folder that does not exist yet yield no sizes rather than
    // throw, since the waits poll before the download has begun.
    for (fs::directory_iterator entry(staging_ / version, error), end; !error && entry != end;
         entry.increment(error)) {
      if (entry->path().extension() == ".partial") {
        sizes.push_back(entry->file_size(error));
      }
    }
    return sizes;
  }
};

TEST(CoreUpdateCommand, RejectsOnlyAMissingEndpoint) {
  for (const std::string command : {"core_update_status", "core_update_check"}) {
    // Only a missing endpoint is an argument error; a remote address is a valid argument and gets
    // an ok answer holding an unknown record.
    EXPECT_EQ(json::to_compact_text(palvane::testing::invoke(command, "{}")),
              json::to_compact_text(
                  {{"ok", false},
                   {"error", "invalid args `endpoint` for command `" + command + "`: command " +
                                 command + " missing required key endpoint"}}));
    EXPECT_EQ(json::to_compact_text(
                  palvane::testing::invoke(command, R"({"endpoint":"http://192.168.1.20:7437"})")),
              ok(R"({"status":"unknown","installed":null,"latest":null,"notes":null,"detail":)"
                 R"("Core updates can only be applied to Palvane Core running on this )"
                 R"(computer.","location":null})"));
  }
}

TEST_F(CoreUpdateCommands, StatusOffersANewerReleaseThatTheCheckStagesForTheNextStatus) {
  register_packaged_service(node_);
  const auto published = publish("1.5.0", {{"notes", ""}});
  const Asset asset = palvane::testing::published_asset(published);
  const std::string manifest = "/channel/manifest.json";
  const std::string zip = "/channel/" + asset.name;
  const auto answer = [&](const std::string& status, const std::string& detail) {
    return ok(record(status, "1.4.0", "1.5.0", {}, detail, home_.string()));
  };
  server_.clear_log();

  EXPECT_EQ(
      answer_of("core_update_status"),
      answer("available", "v1.5.0 is available (" + asset.name + "); it has not been downloaded."));
  // Status reads only the manifest and creates no staging folder.
  EXPECT_EQ(served_paths(), std::vector<std::string>{manifest});
  EXPECT_FALSE(fs::exists(staging_));

  const std::string ready = answer("ready", "v1.5.0 downloaded and verified.");
  EXPECT_EQ(answer_of("core_update_check"), ready);
  // The check reads the manifest again and then downloads the zip.
  EXPECT_EQ(served_paths(), (std::vector<std::string>{manifest, manifest, zip}));
  EXPECT_TRUE(verify_staged_file(staging_ / "1.5.0" / asset.name, asset));

  EXPECT_EQ(answer_of("core_update_status"), ready);
  EXPECT_EQ(answer_of("core_update_check"), ready);
  // Once the zip is staged and verifies, a later status or check reads only the manifest and
  // downloads nothing.
  EXPECT_EQ(served_paths(),
            (std::vector<std::string>{manifest, manifest, zip, manifest, manifest}));
}

TEST_F(CoreUpdateCommands, TwoChecksAtOnceBothStageTheRelease) {
  register_packaged_service(node_);
  // 4 << 20 bytes (4 MiB) of padding makes the download long enough for the two checks to overlap.
  const auto published = publish("1.5.0", {{"padBytes", 4 << 20}});
  const Asset asset = palvane::testing::published_asset(published);
  const json::Value call = {"core_update_check", {{"endpoint", core_.address()}}};
  const auto run = palvane::testing::run_invoke(
      {"--parallel", json::to_compact_text(json::Value::array({call, call}))});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 2u) << run.errors;
  for (const json::Value& line : run.lines) {
    EXPECT_EQ(line["ok"], true) << line;
    EXPECT_EQ(line["value"]["status"], "ready") << line;
  }
  EXPECT_TRUE(verify_staged_file(staging_ / "1.5.0" / asset.name, asset));
  // Two entries, the 1.5.0 folder and the zip, show that neither check left a .partial file
  // behind.
  EXPECT_EQ(tree(staging_).size(), 2u) << "the version's folder and the release only";
}

TEST_F(CoreUpdateCommands, ACheckCutShortLeavesNothingOnceTheNextOneEnds) {
  register_packaged_service(node_);
  const auto published = publish("1.5.0", {{"padBytes", 1 << 20}});
  const Asset asset = palvane::testing::published_asset(published);
  const std::string zip = "/channel/" + asset.name;
  const std::string ready = ok(record("ready", "1.4.0", "1.5.0", "Release 1.5.0.",
                                      "v1.5.0 downloaded and verified.", home_.string()));
  // A full check first records the tree a finished download leaves, for each cut case to be
  // compared with.
  ASSERT_EQ(answer_of("core_update_check"), ready);
  const auto uncut = tree(staging_);

  // stallAfter makes the server hold the body after that many bytes, so the check dies with a
  // .partial of exactly that size. In the chunked case all asset.size bytes arrive but the body
  // never ends, so the download cannot complete.
  const struct {
    const char* cut;
    json::Value faults;     // holding the body where the process ends
    std::uintmax_t written; // of the temporary file by then
  } cases[] = {
      {"after the head, before the body", {{"stallAfter", 0}}, 0},
      {"mid-zip body", {{"stallAfter", asset.size / 2}}, asset.size / 2},
      // Every byte is there, and the end of the chunked body is not.
      {"after the zip, before the rename",
       {{"chunked", true}, {"stallAfter", asset.size}},
       asset.size},
  };
  for (const auto& c : cases) {
    // Each case starts without a staging folder, so the only .partial is this case's.
    fs::remove_all(staging_);
    server_.set_faults({{zip, c.faults}});
    {
      auto check = start_check();
      // Waits until the single .partial has reached the stalled size; if it never does, the
      // child's output is added to the failure message.
      ASSERT_TRUE(check.wait_until([&] {
        return partial_sizes("1.5.0") == std::vector<std::uintmax_t>{c.written};
      })) << c.cut
          << ": " << check.wait_for_end();
      // The check's process group is killed mid-download, and the closing brace ends the child
      // before the faults are cleared.
      check.kill_group();
    }
    server_.clear_faults();
    // The killed check leaves its .partial behind; the next check must clear it and still end
    // ready with the tree of an uncut download.
    EXPECT_EQ(partial_sizes("1.5.0").size(), 1u) << c.cut;

    EXPECT_EQ(answer_of("core_update_check"), ready) << c.cut;
    EXPECT_EQ(tree(staging_), uncut) << c.cut;
  }
}

TEST_F(CoreUpdateCommands, ACheckKeepsTheTemporaryFileOfACheckStillRunning) {
  register_packaged_service(node_);
  const auto published = publish("1.5.0", {{"padBytes", 1 << 20}});
  const Asset asset = palvane::testing::published_asset(published);
  // This check stalls at half the zip and stays running while the others go ahead.
  server_.set_faults({{"/channel/" + asset.name, {{"stallAfter", asset.size / 2}}}});
  auto running = start_check();
  const std::vector<std::uintmax_t> held{asset.size / 2};
  ASSERT_TRUE(running.wait_until([&] { return partial_sizes("1.5.0") == held; }))
      << running.wait_for_end();
  server_.clear_faults();

  const std::string ready = ok(record("ready", "1.4.0", "1.5.0", "Release 1.5.0.",
                                      "v1.5.0 downloaded and verified.", home_.string()));
  EXPECT_EQ(answer_of("core_update_check"), ready);
  // A check can finish while another is still downloading, and it leaves that one's .partial
  // untouched at its held size.
  EXPECT_EQ(partial_sizes("1.5.0"), held);
  running.kill_group();
  // Once its owner is killed, the next check removes the leftover .partial.
  EXPECT_EQ(answer_of("core_update_check"), ready);
  EXPECT_TRUE(partial_sizes("1.5.0").empty());
  EXPECT_TRUE(verify_staged_file(staging_ / "1.5.0" / asset.name, asset));
}

TEST_F(CoreUpdateStatusOf, ACheckoutIsDevelopmentWhateverTheChannelSays) {
  const fs::path checkout = dir_.path() / "src" / "core";
  const fs::path cli = palvane::testing::make_fake_checkout(
      checkout, palvane::testing::CheckoutMark::GitFile, {.version = "1.6.0-dev"});
  const palvane::testing::FakeCoreTask task(root_, home_);
  const auto installed = palvane::testing::run_fake_cli("/usr/bin/node", cli, home_,
                                                        palvane::testing::fake_install_arguments());
  ASSERT_EQ(installed.exit_code, 0u) << installed.standard_error;
  // The endpoint is the port reported by the Core that the fake CLI installed from the checkout.
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(task.wait_for_pids().port);
  publish("1.5.0");
  const std::string detail = "Development build running from the checkout at " + checkout.string() +
                             ". The updater never overwrites a checkout; update it with git.";
  // A checkout reports development with the checkout as location, even though the channel has
  // 1.5.0 and downloading is on; with the channel failing, only latest and notes go null.
  EXPECT_EQ(
      status_of(endpoint, Downloading::on),
      record("development", "1.6.0-dev", "1.5.0", "Release 1.5.0.", detail, checkout.string()));
  EXPECT_EQ(status_of(endpoint, Downloading::on, missing_channel_),
            record("development", "1.6.0-dev", {}, {}, detail, checkout.string()));
  // Nothing is ever staged for a checkout.
  EXPECT_FALSE(fs::exists(staging_));
}

} // namespace
} // namespace palvane::coreinstall
