// The limits of requests hold whatever the peer or the name lookup does.
#include "cabinets/cabinet_request.h"
#include "support/canned_reply_server.h"
#include "support/invoke.h"
#include "support/parsed_url.h"
#include "support/scoped_env.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace palvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ScopedEnv;

// The lookup hangs for a minute in each child; every command must answer within its own limit and
// a margin for starting the child.
TEST(TimeLimits, AStalledNameLookupEndsNoLaterThanTheRequestsLimit) {
  ScopedEnv preload("LD_PRELOAD", PALVANE_STALLING_RESOLVER_PATH);
  ScopedEnv feed("PALVANE_COMPANION_FEED", "http://feed.stall.invalid/latest.json");
  struct Row {
    std::string command;
    std::string args;
    std::chrono::seconds limit;
    json::Value answer;
  };
  const std::vector<Row> rows{
      {"palvane_health", R"({"endpoint":"http://cabinet.stall.invalid:7437"})", 5s,
       json::Value{{"ok", true},
                   {"value", {{"ok", false}, {"latencyMs", nullptr}, {"label", "Offline"}}}}},
      {"connect_cabinet",
       R"({"id":"remote","endpoint":"http://cabinet.stall.invalid:7437","auth":null,"keepCredentials":false})",
       12s, json::Value{{"ok", false}, {"error", "Connection timed out."}}},
      {"companion_update_check", "{}", 15s, json::Value{}},
  };
  std::vector<std::future<std::pair<json::Value, Clock::duration>>> runs;
  for (const Row& row : rows) {
    runs.push_back(std::async(std::launch::async, [&row] {
      const auto started = Clock::now();
      json::Value answer = testing::invoke(row.command, row.args);
      return std::pair{std::move(answer), Clock::now() - started};
    }));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].command);
    const auto [answer, took] = runs[i].get();
    EXPECT_LT(took, rows[i].limit + 5s);
    if (rows[i].answer.is_null()) {
      EXPECT_EQ(answer["value"]["detail"], "Could not reach the Companion update feed.") << answer;
    } else {
      EXPECT_EQ(answer, rows[i].answer);
    }
  }
}

// Only a 2xx body means anything to a cabinet request, so a 401 whose body never comes is answered
// at its head, not at the end of the limit.
TEST(TimeLimits, ACabinetReplyWithoutUseForItsBodyIsAnsweredAtTheHead) {
  testing::CannedReplyServer server("HTTP/1.1 401 Unauthorized\r\nContent-Length: 100\r\n\r\n");
  const auto started = Clock::now();
  const auto cabinet = cabinets::ApiAddress::parse(server.url("/")).value();
  const auto reply = cabinets::send_cabinet_request(
      cabinets::cabinet_request("GET", testing::parsed_url(server.url("/health"))), cabinet);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Authentication required or credentials rejected.");
  EXPECT_LT(Clock::now() - started, cabinets::cabinet_time_limit / 2);
}

} // namespace
} // namespace palvane
