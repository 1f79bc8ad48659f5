// The update feed server's download switches, which the update apply's tests rely on.
#include "net/client.h"
#include "selfupdate/feed.h"
#include "support/parsed_url.h"
#include "support/temp_dir.h"
#include "support/update_feed_server.h"

#include <fstream>
#include <gtest/gtest.h>

namespace palvane::selfupdate {
namespace {

using namespace std::chrono_literals;

// Sends one GET with the given time limit and keeps the body, bounded at 1 MiB. An empty outcome
// means no response came in time, as the late head row shows.
net::Outcome get(const std::string& address, std::chrono::milliseconds limit = 10s) {
  net::Request request("GET", palvane::testing::parsed_url(address), limit);
  request.body_mode = net::KeepBody{1024 * 1024};
  return net::Client::create()->send(request);
}

TEST(UpdateFeedServer, ServesTheExecutableItsFeedNamesWithTheDownloadFaults) {
  palvane::testing::UpdateFeedServer server;
  // The length is given because the text holds a zero byte, which would end a plain C string
  // early.
  const std::string bytes("MZ\x90\x00\x03 new Companion", 19);
  server.configure(
      {{"exe", {{"name", "Companion.EXE"}, {"base64", "TVqQAAMgbmV3IENvbXBhbmlvbg=="}}},
       {"feed", {{"sha256", std::string(64, 'F')}}}});
  const auto fetched = get(server.feed_url());
  ASSERT_TRUE(fetched);
  const auto feed = read_feed(fetched->body.bytes);
  ASSERT_TRUE(feed) << fetched->body.bytes;
  // The download address is the server's own address plus the configured name, with its case kept.
  EXPECT_EQ(feed->url, server.address() + "/Companion.EXE");
  EXPECT_EQ(feed->sha256, std::string(64, 'F'));
  // The feed's size is taken from the served bytes, while the sha256 is passed through as
  // configured.
  EXPECT_EQ(feed->size, bytes.size());

  const struct {
    std::string name;
    json::Value faults;
    std::chrono::milliseconds limit;
    std::optional<net::BodyState> state; // none: no response
    int status;
    std::string body;
  } cases[] = {
      {"as it is", json::Value::object(), 10s, net::BodyState::complete, 200, bytes},
      {"a status", {{"status", 404}}, 10s, net::BodyState::complete, 404, "HTTP 404\n"},
      {"extra bytes", {{"extraBytes", 3}}, 10s, net::BodyState::complete, 200, bytes + "xxx"},
      {"a cut", {{"cutAfter", 5}}, 10s, net::BodyState::failed, 200, ""},
      {"a stall", {{"stallAfter", 5}}, 300ms, net::BodyState::timed_out, 200, ""},
      {"a late head", {{"lateHeadMs", 3000}}, 300ms, std::nullopt, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only exeFaults changes on each pass; the executable and feed set above stay in place, as the
    // first row's full body shows.
    server.configure({{"exeFaults", c.faults}});
    const auto outcome = get(feed->url, c.limit);
    // Only the late head row expects no response at all.
    ASSERT_EQ(outcome.has_value(), c.state.has_value());
    if (outcome) {
      EXPECT_EQ(outcome->status, c.status);
      EXPECT_EQ(outcome->body.state, *c.state);
      // Cut and stalled bodies are not compared; only their state is checked.
      if (outcome->body.state == net::BodyState::complete) {
        EXPECT_EQ(outcome->body.bytes, c.body);
      }
    }
  }
}

// A file-backed executable is read as it is at each request, so rewriting the file changes both
// the feed's size and the download.
TEST(UpdateFeedServer, ServesAnExecutableFromAFileAsItIsNow) {
  palvane::testing::UpdateFeedServer server;
  palvane::testing::TempDir folder;
  const auto file = folder.path() / "palvane-companion.exe";
  server.configure({{"exe", {{"name", "palvane-companion.exe"}, {"path", file.string()}}}});
  for (const std::string bytes : {"first", "second, longer"}) {
    // The temporary stream is flushed and closed at the end of this statement, before the feed is
    // fetched.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const auto feed = read_feed(get(server.feed_url())->body.bytes);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->size, bytes.size());
    EXPECT_EQ(get(feed->url)->body.bytes, bytes);
  }
}

} // namespace
} // namespace palvane::selfupdate
