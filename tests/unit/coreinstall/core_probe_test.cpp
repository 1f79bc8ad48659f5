/*
 * Tests the core's health probe against a local HTTP server. `HealthServer` serves each table
 * case's reply at `/<case>/health`, counting requests and recording each `User-Agent`.
 * `probe_core_version` is given a case's base address and answers the `version` string of a
 * successful JSON reply, or nothing. `wait_for_core` repeats that probe until the wanted version
 * answers or its time limit passes.
 */
#include "coreinstall/core_probe.h"
#include "support/loopback_server.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace palvane::coreinstall {
namespace {

// A health reply as a case of the table serves it at /<case>/health.
struct Reply {
  // HTTP status code of the reply.
  int status;
  std::string body;
  // When non-empty, names another case; the reply then carries a `Location` pointing at that
  // case's health address.
  std::string location;
};

// Serves each case's reply and notes what came with each request.
class HealthServer {
public:
  // The handler runs on the server's own threads, so the request count is atomic and the agent
  // list is guarded by `mutex_`. `replies_` is only read after construction and needs no lock.
  explicit HealthServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
    server_.http().Get(R"(/(\w+)/health)",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         {
                           const std::lock_guard lock(mutex_);
                           // `get_header_value` returns an empty string when the header is absent,
                           // which is what the empty-agent check below relies on.
                           user_agents_.push_back(request.get_header_value("User-Agent"));
                         }
                         ++requests_;
                         // `matches[1]` is the `(\w+)` capture, the case name; it is why case
                         // names are single words.
                         const Reply& reply = replies_.at(request.matches[1]);
                         response.status = reply.status;
                         if (!reply.location.empty()) {
                           response.set_header("Location", base(reply.location) + "/health");
                         }
                         response.set_content(reply.body, "application/json");
                       });
    // Started only after the route is registered, so no request reaches a server without its
    // handler.
    server_.start();
  }

  // The base address of a case, without a trailing "/", as the callers pass it.
  std::string base(const std::string& name) const { return server_.url("/" + name); }
  int requests() const { return requests_; }
  std::vector<std::string> user_agents() const {
    const std::lock_guard lock(mutex_);
    return user_agents_;
  }

private:
  // Declared before `server_`, so the table exists before the server starts and is destroyed after
  // it.
  const std::map<std::string, Reply> replies_;
  testing::LoopbackServer server_;
  std::atomic<int> requests_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> user_agents_;
};

const std::string kVersion140 = R"({"ok":true,"version":"1.4.0"})";

// Statuses 200 and 201 are accepted; 503 and a 302 redirect are not. The body must be a JSON
// object whose `version` is a string. A body of exactly `kHealthBodyCap` bytes is read, but one
// byte more is refused although it is still valid JSON.
TEST(ProbeCoreVersion, AnswersOnlyAStringVersionOfASuccessfulJsonReply) {
  // Padded with spaces to the byte: JSON that the cap lets through or cuts.
  const auto padded = [](std::size_t size) {
    // Returns exactly `size` bytes: the reply followed by spaces, which leave the JSON valid, so
    // only the length decides the two cap cases.
    return kVersion140 + std::string(size - kVersion140.size(), ' ');
  };
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> answer;
  };
  const std::vector<Case> cases{
      {"version", {200, kVersion140, ""}, "1.4.0"},
      {"created", {201, R"({"version":"2.0.0-rc.1"})", ""}, "2.0.0-rc.1"},
      {"unavailable", {503, kVersion140, ""}, std::nullopt},
      {"redirect", {302, "", "version"}, std::nullopt},
      {"notjson", {200, "version 1.4.0", ""}, std::nullopt},
      {"numeric", {200, R"({"version":140})", ""}, std::nullopt},
      {"missing", {200, R"({"ok":true})", ""}, std::nullopt},
      {"array", {200, R"(["1.4.0"])", ""}, std::nullopt},
      {"atcap", {200, padded(kHealthBodyCap), ""}, "1.4.0"},
      {"overcap", {200, padded(kHealthBodyCap + 1), ""}, std::nullopt},
  };
  std::map<std::string, Reply> replies;
  for (const Case& c : cases) {
    replies.emplace(c.name, c.reply);
  }
  const HealthServer server(std::move(replies));
  for (const Case& c : cases) {
    EXPECT_EQ(probe_core_version(server.base(c.name)), c.answer) << c.name;
  }
  // The redirect was not followed: each case was asked once.
  EXPECT_EQ(server.requests(), static_cast<int>(cases.size()));
  for (const std::string& user_agent : server.user_agents()) {
    EXPECT_EQ(user_agent, "") << "no User-Agent is sent";
  }
}

// A port with no listener and text that is not an address both answer nothing rather than failing.
TEST(ProbeCoreVersion, AnswersNothingWithoutAListenerOrAnAddress) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
  EXPECT_EQ(probe_core_version(closed), std::nullopt);
  EXPECT_EQ(probe_core_version("not an address"), std::nullopt);
}

TEST(WaitForCore, ProbesAtEachIntervalUntilTheLimitPasses) {
  // With no expected version any version would do, but a 503 never gives one, so the wait runs to
  // its limit.
  const HealthServer server({{"silent", {503, "", ""}}});
  // Probes at the start, after 0.75 and after 1.5 seconds; at 2.25 the limit has passed.
  EXPECT_EQ(wait_for_core(std::nullopt, std::chrono::seconds(2), server.base("silent")),
            std::nullopt);
  EXPECT_EQ(server.requests(), 3);
}

// With a one-second limit, probes go at 0 and 0.75 seconds; at 1.5 the limit has passed, hence 2
// requests for the wrong version.
TEST(WaitForCore, WaitsForTheExactVersionExpected) {
  const HealthServer server({{"older", {200, R"({"version":"1.3.9"})", ""}}});
  EXPECT_EQ(wait_for_core("1.4.0", std::chrono::seconds(1), server.base("older")), std::nullopt);
  EXPECT_EQ(server.requests(), 2) << "another version is waited for like silence";
  // No expected version accepts 1.3.9 at the first probe, as does expecting exactly 1.3.9, so the
  // count rises from 2 to 4.
  EXPECT_EQ(wait_for_core(std::nullopt, std::chrono::seconds(1), server.base("older")), "1.3.9");
  EXPECT_EQ(wait_for_core("1.3.9", std::chrono::seconds(1), server.base("older")), "1.3.9");
  EXPECT_EQ(server.requests(), 4) << "a matching answer ends the wait at the first probe";
}

} // namespace
} // namespace palvane::coreinstall
