/*
 * Checks the palvane_health command through the invoke shell against a loopback HTTP server. The
 * server's routes answer 200 with JSON, 503, a 302 back to /health, or an echo of a query
 * parameter. Each handler records its request target under a mutex, because handlers run on the
 * server's own threads while the test thread reads the log. One parallel run probes eight
 * endpoints and matches answers by index, another probes a SilentListener's port, and a third
 * checks the errors the shell itself gives.
 */
#include "support/invoke.h"
#include "support/loopback_server.h"
#include "support/silent_listener.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace palvane::cabinets {
namespace {

using palvane::testing::invoke;
using palvane::testing::run_invoke;

// A loopback server with a few routes; it records the target of every request.
class HealthServer {
public:
  // Routes are registered before the port is bound, so each route exists once listening starts.
  HealthServer() {
    server_.Get("/health", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content(R"({"ok":true})", "application/json");
    });
    server_.Get("/down/health", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = 503;
    });
    server_.Get("/moved/health", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_redirect("/health", 302);
    });
    server_.Get("/q", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content(req.get_param_value("a"), "text/plain");
    });
    // Binding here fixes port_ before the constructor returns, so address() works at once;
    // listen_after_bind blocks, hence its own thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop must come first: it makes listen_after_bind return, and without it join would wait
  // forever.
  ~HealthServer() {
    server_.stop();
    thread_.join();
  }

  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, so the caller can sort it while late handlers still
  // append.
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

private:
  void record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    targets_.push_back(req.target);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> targets_;
};

// Builds the {"endpoint": ...} argument text; the parallel test parses it back to nest it inside
// each call.
std::string args_for(const std::string& endpoint) {
  json::Value args = json::Value::object();
  args["endpoint"] = endpoint;
  return json::to_compact_text(args);
}

TEST(HealthProbe, AnswersEveryOutcomeAtOnce) {
  HealthServer server;
  const std::string base = server.address();
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port());
  struct Case {
    std::string endpoint;
    bool ok;
    bool has_latency;
    std::string label;
  };
  // A 503 still has a latency but reads Unavailable, and the 302 is followed to /health and reads
  // Connected. The refused port, the empty text, "/" and "not a url" get no latency and send
  // nothing to this server.
  const std::vector<Case> cases = {
      {base + "///", true, true, "Connected"},
      {base + "/down", false, true, "Unavailable"},
      {base + "/moved", true, true, "Connected"},
      {refused, false, false, "Offline"},
      {"", false, false, "Offline"},
      {"/", false, false, "Offline"},
      {"not a url", false, false, "Offline"},
      {base + "/q?a=b", true, true, "Connected"},
  };
  json::Value calls = json::Value::array();
  for (const Case& c : cases) {
    calls.push_back(
        json::Value::array({"palvane_health", *json::parse_strict(args_for(c.endpoint))}));
  }
  // With --parallel the answer lines may come in any order, so each is matched to its case through
  // its index member.
  const auto run = run_invoke({"--parallel", json::to_compact_text(calls)});
  ASSERT_EQ(run.lines.size(), cases.size()) << run.errors;
  EXPECT_EQ(run.exit_code, 0);
  for (const json::Value& line : run.lines) {
    const Case& c = cases.at(line["index"].get<std::size_t>());
    SCOPED_TRACE(c.endpoint);
    // The command succeeds for every outcome; a failed probe shows only inside value.
    ASSERT_TRUE(line["ok"].get<bool>());
    const json::Value& check = line["value"];
    EXPECT_EQ(json::to_compact_text(check).substr(0, 6), R"({"ok":)"); // members in record order
    EXPECT_EQ(check["ok"], c.ok);
    // latencyMs must be an unsigned number exactly when a response arrived and null otherwise; the
    // size check rules out extra members.
    EXPECT_EQ(check["latencyMs"].is_number_unsigned(), c.has_latency);
    EXPECT_EQ(check["latencyMs"].is_null(), !c.has_latency);
    EXPECT_EQ(check["label"], c.label);
    EXPECT_EQ(check.size(), 3u);
  }
  auto targets = server.targets();
  // Sorted because parallel requests arrive in any order; /health appears twice, once from the
  // three-slash endpoint and once from the followed redirect.
  std::ranges::sort(targets);
  // Three slashes became one; the query was extended, not the path.
  EXPECT_EQ(targets, (std::vector<std::string>{"/down/health", "/health", "/health",
                                               "/moved/health", "/q?a=b/health"}));
}

// The whole answer is compared as compact text, so member order and the null latency are both
// checked.
TEST(HealthProbe, HeadHeldPastFiveSecondsIsOffline) {
  palvane::testing::SilentListener silent;
  const json::Value answer =
      invoke("palvane_health", args_for("http://127.0.0.1:" + std::to_string(silent.port())));
  EXPECT_EQ(json::to_compact_text(answer),
            R"({"ok":true,"value":{"ok":false,"latencyMs":null,"label":"Offline"}})");
}

// These errors come from the shell before the command runs: each run prints one line and exits 1,
// and the last case shows names are matched case-sensitively.
TEST(HealthProbe, ShellRejectsBadArgumentsAndUnknownNames) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"palvane_health", "{}",
       "invalid args `endpoint` for command `palvane_health`: command palvane_health missing "
       "required key endpoint"},
      {"palvane_health", R"({"endpoint":5})",
       "invalid args `endpoint` for command `palvane_health`: invalid type: integer `5`, expected "
       "a string"},
      {"Palvane_health", "{}", "Command Palvane_health not found"},
  };
  for (const auto& [command, args, error] : cases) {
    const auto run = run_invoke({command, args});
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.lines[0]["ok"], false);
    EXPECT_EQ(run.lines[0]["error"], error);
  }
}

} // namespace
} // namespace palvane::cabinets
