/*
 * Tests version comparison and the companion update check. The first test runs is_newer_version
 * over a table of version pairs. The second runs the companion_update_check command end to end
 * through run_invoke, against one UpdateFeedServer that each case resets and then configures. The
 * check helper clears proxy variables, points PALVANE_COMPANION_FEED at the feed and returns the
 * last line the run printed. Answers are compared as compact JSON text, so both the wording and
 * the field order are fixed.
 */
#include "selfupdate/newer_version.h"
#include "support/invoke.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/update_feed_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace palvane::selfupdate {
namespace {

using palvane::testing::ScopedEnv;
using palvane::testing::UpdateFeedServer;

// The table fixes the rules. Numbers compare as numbers, so 1.10.0 beats 1.9.9. Leading lowercase
// v's are dropped, so vv0.2.2 still beats 0.2.1. A release beats its own prerelease but not the
// other way round, and build metadata after + changes nothing. An uppercase V, a two-part version
// or an empty string gives no answer.
TEST(IsNewerVersion, ComparesByTheVersionRulesOrAnswersNothing) {
  const struct {
    std::string_view a;
    std::string_view b;
    std::optional<bool> expected;
  } cases[] = {
      {"1.10.0", "1.9.9", true},
      {"1.9.9", "1.10.0", false},
      {"0.2.2", "0.2.1", true},
      {"0.2.1", "0.2.1", false},
      {"v0.2.1", "0.2.1", false},
      {"vv0.2.2", "0.2.1", true},
      {"0.2.1", "0.2.1-beta.1", true},
      {"0.2.1-beta.1", "0.2.1", false},
      {"0.2.1-beta.2", "0.2.1-beta.1", false},
      {"0.2.1+b2", "0.2.1+b1", false},
      {"1.2", "1.2.3", std::nullopt},
      {"1.2.3", "1.2", std::nullopt},
      {"V1.2.3", "1.2.3", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_newer_version(c.a, c.b), c.expected) << c.a << " over " << c.b;
  }
}

// Runs the command as the page would, through the headless driver, with no proxy in the way.
json::Value check(std::string_view running_version, const std::string& feed) {
  // Each ScopedEnv lasts until check returns, so both spellings of all three proxy variables stay
  // cleared for the whole run below.
  std::vector<std::unique_ptr<ScopedEnv>> cleared;
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    cleared.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }
  ScopedEnv address("PALVANE_COMPANION_FEED", feed);
  const auto run = palvane::testing::run_invoke(
      {"--running-version", std::string(running_version), "companion_update_check", "{}"});
  // A non-zero exit fails the case and shows the run's error output. Feed failures are expected as
  // ordinary answers, not as a failed run.
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // The answer is the last printed line. With no output an empty value is returned, so the checks
  // fail instead of reading past the end.
  return run.lines.empty() ? json::Value() : run.lines.back();
}

TEST(CompanionUpdateCheck, AnswersTheWholeStatusInItsOrder) {
  UpdateFeedServer server;
  // A loopback port with nothing listening, so the last case cannot reach any feed.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port()) +
      "/latest.json";
  // Status is available only when the feed's version is newer by is_newer_version. An older
  // version, a prerelease of the running release, a newer prerelease, or a running version that
  // does not parse all give up-to-date. Latest and notes echo the feed as written, while detail
  // shows a single v. A bad status, a download on another host or no reachable feed give unknown
  // with latest null.
  const struct {
    std::string name;
    std::string running;
    json::Value state;
    std::string feed; // "" for the server's
    std::string expected;
  } cases[] = {
      {"a newer version",
       "0.2.1",
       {{"feed", {{"version", "0.2.2"}}}},
       "",
       R"({"status":"available","current":"0.2.1","latest":"0.2.2","notes":null,)"
       R"("detail":"Companion v0.2.2 is available."})"},
      {"the running version",
       "0.2.1",
       {{"feed", {{"version", "0.2.1"}, {"notes", "Fixes."}}}},
       "",
       R"({"status":"up-to-date","current":"0.2.1","latest":"0.2.1","notes":"Fixes.",)"
       R"("detail":"v0.2.1 is the latest Companion."})"},
      {"an older version",
       "0.2.1",
       {{"feed", {{"version", "0.1.9"}}}},
       "",
       R"({"status":"up-to-date","current":"0.2.1","latest":"0.1.9","notes":null,)"
       R"("detail":"v0.2.1 is the latest Companion."})"},
      {"the release over its prerelease",
       "0.2.1-beta.1",
       {{"feed", {{"version", "0.2.1"}}}},
       "",
       R"({"status":"available","current":"0.2.1-beta.1","latest":"0.2.1","notes":null,)"
       R"("detail":"Companion v0.2.1 is available."})"},
      {"a prerelease of the running release",
       "0.2.1",
       {{"feed", {{"version", "0.2.1-beta.1"}}}},
       "",
       R"({"status":"up-to-date","current":"0.2.1","latest":"0.2.1-beta.1","notes":null,)"
       R"("detail":"v0.2.1 is the latest Companion."})"},
      {"two prereleases",
       "0.2.1-beta.1",
       {{"feed", {{"version", "0.2.1-beta.2"}}}},
       "",
       R"({"status":"up-to-date","current":"0.2.1-beta.1","latest":"0.2.1-beta.2",)"
       R"("notes":null,"detail":"v0.2.1-beta.1 is the latest Companion."})"},
      {"a leading v as the feed writes it, shown once",
       "0.2.1",
       {{"feed", {{"version", "v0.2.2"}, {"notes", "  "}}}},
       "",
       R"({"status":"available","current":"0.2.1","latest":"v0.2.2","notes":"  ",)"
       R"("detail":"Companion v0.2.2 is available."})"},
      {"notes absent",
       "0.2.1",
       {{"omit", json::Value::array({"notes"})}},
       "",
       R"({"status":"available","current":"0.2.1","latest":"0.2.2","notes":null,)"
       R"("detail":"Companion v0.2.2 is available."})"},
      {"a running version that does not parse", "0.2", json::Value::object(), "",
       R"({"status":"up-to-date","current":"0.2","latest":"0.2.2","notes":null,)"
       R"("detail":"v0.2 is the latest Companion."})"},
      {"a 404",
       "0.2.1",
       {{"feedFaults", {{"status", 404}}}},
       "",
       R"({"status":"unknown","current":"0.2.1","latest":null,"notes":null,)"
       R"("detail":"The Companion update feed returned HTTP 404."})"},
      {"a download on another host",
       "0.2.1",
       {{"feed", {{"url", "http://127.0.0.2/palvane-companion.exe"}}}},
       "",
       R"({"status":"unknown","current":"0.2.1","latest":null,"notes":null,)"
       R"("detail":"The Companion download is not hosted beside its update feed."})"},
      {"no feed there", "0.2.1", json::Value::object(), closed,
       R"({"status":"unknown","current":"0.2.1","latest":null,"notes":null,)"
       R"("detail":"Could not reach the Companion update feed."})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset first so fields and faults set by an earlier row do not carry into this one.
    server.reset();
    server.configure(c.state);
    const json::Value answer = check(c.running, c.feed.empty() ? server.feed_url() : c.feed);
    // Even the unknown rows are a successful call: the problem is told through status and detail,
    // not as an error.
    EXPECT_EQ(answer.value("ok", false), true);
    EXPECT_EQ(json::to_compact_text(answer.value("value", json::Value())), c.expected);
  }
}

} // namespace
} // namespace palvane::selfupdate
