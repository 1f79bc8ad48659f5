/*
 * Tests fetching the Companion update feed from a local feed server, whose faults are set per case
 * through configure. Each fetch gives either a parsed Feed or a failure sentence. error_of turns
 * both into one string, so a table of cases can compare them alike. The cases cover the address
 * taken from PALVANE_COMPANION_FEED, the headers sent, both JSON forms, HTTP and size limits, the
 * time limit and addresses that cannot be used.
 */
#include "config/build_settings.h"
#include "selfupdate/feed_address.h"
#include "selfupdate/fetch_feed.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/update_feed_server.h"

#include <gtest/gtest.h>
#include <set>

namespace palvane::selfupdate {
namespace {

using palvane::testing::ScopedEnv;
using palvane::testing::UpdateFeedServer;
using namespace std::chrono_literals;

// Two shared texts: one for a feed that was never reached, one for a reply that came but could not
// be read as a feed.
const std::string unreachable = "Could not reach the Companion update feed.";
const std::string not_valid = "The Companion update feed is not valid.";

// The failure's text, or "" for a feed.
std::string error_of(const std::expected<Feed, std::string>& fetched) {
  // An empty string stands for success, so cases that expect a feed write "" as their expected
  // text.
  return fetched ? std::string() : fetched.error();
}

TEST(FeedAddress, TakesTheVariableAsSetOrTheBuiltInFeed) {
  // The built-in address is the maker's web host from the build settings with this path added to
  // it.
  EXPECT_EQ(default_feed_url, std::string(config::maker_web_host) + "/companion/latest.json");
  const struct {
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      {std::nullopt, std::string(default_feed_url)},
      {"", std::string(default_feed_url)},
      {"\xFF", std::string(default_feed_url)},
      {"http://127.0.0.1:9/latest.json", "http://127.0.0.1:9/latest.json"},
      {" http://127.0.0.1:9/latest.json ", " http://127.0.0.1:9/latest.json "},
  };
  // Each case sets the variable only for its own pass, and nullopt leaves it unset. An empty value
  // falls back to the built-in feed. A value with spaces around it is kept exactly, spaces
  // included, and is not trimmed.
  for (const auto& c : cases) {
    ScopedEnv feed("PALVANE_COMPANION_FEED", c.value);
    EXPECT_EQ(feed_address(), c.expected);
  }
}

class FetchFeedTest : public ::testing::Test {
protected:
  // Sets the faults of the feed and fetches it.
  std::expected<Feed, std::string> fetch_with(const json::Value& faults,
                                              std::chrono::milliseconds limit = feed_time_limit) {
    // The faults reach the server before the fetch, so they act on the request this fetch makes.
    server_.configure({{"feedFaults", faults}});
    return fetch_feed(server_.feed_url(), limit);
  }

  UpdateFeedServer server_;
};

TEST_F(FetchFeedTest, FetchesTheFeedWithOnlyTheUserAgentAdded) {
  server_.configure({{"feed", {{"notes", "Fixes."}}}});
  const auto feed = fetch_feed(server_.feed_url());
  ASSERT_TRUE(feed) << feed.error();
  EXPECT_EQ(feed->version, "0.2.2");
  EXPECT_EQ(feed->notes, "Fixes.");
  EXPECT_EQ(feed->url, server_.address() + "/palvane-companion.exe");
  EXPECT_EQ(feed->sha256.size(), 64u);
  EXPECT_GT(feed->size, 0u);

  const json::Value requests = server_.requests();
  // Exactly one recorded request means the fetch made nothing beyond the single GET of the feed.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["path"], "/latest.json");
  // Names go into a set, so this checks which headers came, not how often each came.
  std::set<std::string> names;
  for (const json::Value& header : requests[0]["headers"]) {
    names.insert(header[0].get<std::string>());
    if (header[0] == "User-Agent") {
      EXPECT_EQ(header[1], "Palvane Companion");
    }
  }
  // Host and libcurl's own Accept: */* are all that come beside the user agent.
  EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept"}));
}

TEST_F(FetchFeedTest, ReadsTheArrayFormAsTheSameFeed) {
  const auto object = fetch_with(json::Value::object());
  const auto array = fetch_with({{"array", true}});
  ASSERT_TRUE(object) << object.error();
  ASSERT_TRUE(array) << array.error();
  // Both forms must parse to equal Feed values under Feed's own equality.
  EXPECT_EQ(*array, *object);
}

TEST_F(FetchFeedTest, AnswersEachFailureWithItsText) {
  // Ten redirects are followed, but the eleventh counts as not reaching the feed. A body of
  // exactly max_feed_bytes is read, while one byte more is not valid. A well-formed feed that
  // breaks a field rule gets a sentence naming that field, not the general text.
  const struct {
    std::string name;
    json::Value faults;
    std::string expected; // "" for a feed
  } cases[] = {
      {"404", {{"status", 404}}, "The Companion update feed returned HTTP 404."},
      {"503", {{"status", 503}}, "The Companion update feed returned HTTP 503."},
      {"ten redirects", {{"redirects", 10}}, ""},
      {"eleven redirects", {{"redirects", 11}}, unreachable},
      {"1 MiB in all", {{"padTo", max_feed_bytes}}, ""},
      {"1 MiB + 1", {{"padTo", max_feed_bytes + 1}}, not_valid},
      {"a cut body", {{"cutAfter", 20}}, not_valid},
      {"an empty body", {{"body", ""}}, not_valid},
      {"not JSON", {{"body", "<html>Moved</html>"}}, not_valid},
      {"a duplicate member", {{"duplicate", "url"}}, not_valid},
      {"a rule broken",
       {{"body", R"({"version":"0.3","url":"x","sha256":"","size":0})"}},
       "The Companion update feed has an invalid version."},
  };
  // SCOPED_TRACE names the case in any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of(fetch_with(c.faults)), c.expected);
  }
}

TEST_F(FetchFeedTest, TheTimeLimitCoversTheHeadAndTheBody) {
  // With a 300 ms limit, a head held for 3 s ends as unreachable. A body that stalls after 20
  // bytes ends as not valid. The limit spans the whole transfer, and the sentence depends on
  // whether the head had already arrived.
  const auto late_head = fetch_with({{"lateHeadMs", 3000}}, 300ms);
  EXPECT_EQ(error_of(late_head), unreachable);
  const auto stalled_body = fetch_with({{"stallAfter", 20}}, 300ms);
  EXPECT_EQ(error_of(stalled_body), not_valid);
}

TEST_F(FetchFeedTest, ADownloadOnAnotherPortIsRefusedWithTheRulesText) {
  // The download sits on port 9 of the same host, not the feed's port, and that alone is enough to
  // refuse the feed.
  server_.configure({{"feed", {{"url", "http://127.0.0.1:9/palvane-companion.exe"}}}});
  const auto feed = fetch_feed(server_.feed_url());
  EXPECT_EQ(error_of(feed), "The Companion download is not hosted beside its update feed.");
}

TEST(FetchFeed, AddressesItCannotUseAreNotReached) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port()) +
      "/latest.json";
  // A closed port, a file: address, text that is no address, another scheme and an empty string
  // must all give the unreachable text, never the not-valid one.
  for (const std::string address :
       {closed, std::string("file:///etc/hostname"), std::string("not an address"),
        std::string("ftp://127.0.0.1/latest.json"), std::string()}) {
    EXPECT_EQ(error_of(fetch_feed(address)), unreachable) << address;
  }
}

} // namespace
} // namespace palvane::selfupdate
