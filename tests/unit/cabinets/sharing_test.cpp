// The sharing commands: the duration checked first, Core on this PC only (no traffic otherwise),
// no credential, and the reply's "data" passed on as it stands.
#include "cabinet_calls.h"
#include "support/fake_core.h"
#include "support/silent_listener.h"

#include <gtest/gtest.h>
#include <set>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;
using palvane::testing::plant_secret;

// Checked before anything else, the address included.
constexpr const char* duration = "Sharing duration must be between 1 and 60 minutes.";
// Given for any host not counted as this PC.
constexpr const char* local_only =
    "Sharing can only be controlled on Palvane Core running on this computer.";
constexpr const char* invalid_reply = "Palvane returned an invalid sharing response.";

// minutes is a Value so tests can pass negatives, fractions, text or null.
Value start_args(const std::string& endpoint, const Value& minutes) {
  return Value{{"endpoint", endpoint}, {"minutes", minutes}};
}

Value endpoint_args(const std::string& endpoint) {
  return Value{{"endpoint", endpoint}};
}

using Sharing = CabinetCommands;

TEST_F(Sharing, TheDurationIsCheckedBeforeTheAddress) {
  FakeCore core;
  struct Case {
    std::string endpoint;
    Value minutes;
    std::string sentence; // empty: sent
  };
  // 0 and 61 fail on the duration even for a remote or unparsable address, and 255 shows the shell
  // lets through values the command then refuses. 1 at a remote address passes the duration but
  // fails on the host, and 1 and 60 are the inclusive bounds.
  const std::vector<Case> cases = {
      {"http://192.168.1.20:7437", 0, duration},
      {"http://192.168.1.20:7437", 61, duration},
      {"not an address", 255, duration},
      {core.address(), 0, duration},
      {core.address(), 61, duration},
      {"http://192.168.1.20:7437", 1, local_only},
      {core.address(), 1, ""},
      {core.address(), 60, ""},
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"start_sharing", start_args(c.endpoint, c.minutes)});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].endpoint + " " + cases[i].minutes.dump());
    EXPECT_EQ(failure_of(answers[i]), cases[i].sentence);
  }
  // A multiset, since parallel calls reach the core in any order; only the two accepted durations
  // made requests, each a POST to /sharing carrying its minutes.
  std::multiset<std::string> bodies;
  for (const Value& request : core.requests()) {
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/sharing");
    bodies.insert(request["body"].get<std::string>());
  }
  EXPECT_EQ(bodies, (std::multiset<std::string>{R"({"minutes":1})", R"({"minutes":60})"}));
}

// The shell refuses anything outside 0 to 255 or not an integer; rfind(prefix, 0) == 0 is a
// starts-with test.
TEST_F(Sharing, MinutesOutsideAnUnsigned8BitNumberAreTheShellsToRefuse) {
  for (const Value& minutes : {Value(300), Value(-1), Value(3.5), Value("3"), Value(nullptr)}) {
    SCOPED_TRACE(minutes.dump());
    const Value answer = invoke_one("start_sharing", start_args("http://127.0.0.1:7437", minutes));
    EXPECT_EQ(
        answer.value("error", "").rfind("invalid args `minutes` for command `start_sharing`", 0),
        0u)
        << answer.dump();
  }
}

TEST_F(Sharing, StartStatusAndStopOnThisPcWithoutACredential) {
  FakeCore core(Value{{"auth", {{"required", true}, {"bearer", {"tok"}}}}});
  // Sharing never reads the store, whatever is saved for the address.
  plant_secret(entry_user("cab", core.address()), R"(["bearer",null,"tok"])");
  const std::string port = core.address().substr(core.address().rfind(':') + 1);
  // localhost with a trailing slash counts as this PC.
  const Value started =
      invoke_one("start_sharing", start_args("http://localhost:" + port + "/", 3));
  ASSERT_EQ(failure_of(started), "");
  const Value& data = started["value"];
  EXPECT_EQ(data["active"], true);
  EXPECT_EQ(data["pairingOpen"], true);
  const std::string code = data["code"].get<std::string>();
  EXPECT_EQ(code.size(), 6u);

  // Another computer pairs with the code; the status then counts it.
  const Value paired =
      invoke_one("connect_cabinet",
                 connect_args("peer", core.address(), credential("pairing", nullptr, code), false));
  EXPECT_EQ(failure_of(paired), "");
  const Value status = invoke_one("sharing_status", endpoint_args(core.address()));
  EXPECT_EQ(status["value"]["pairedClients"], 1);
  EXPECT_EQ(status["value"]["code"], code);

  // Extra trailing slashes do not stop the address being recognised as this PC.
  const Value stopped = invoke_one("stop_sharing", endpoint_args(core.address() + "///"));
  EXPECT_EQ(stopped["value"]["active"], false);
  EXPECT_EQ(stopped["value"]["code"], nullptr);

  std::vector<std::string> sharing_requests;
  for (const Value& request : core.requests()) {
    if (request["path"] != "/sharing") {
      continue;
    }
    // GET and DELETE carry no body, which leaves a trailing space in their entries.
    sharing_requests.push_back(request["method"].get<std::string>() + " " +
                               request["body"].get<std::string>());
    EXPECT_FALSE(request["headers"].contains("authorization"));
    EXPECT_FALSE(request["headers"].contains("x-palvane-client-token"));
  }
  EXPECT_EQ(sharing_requests,
            (std::vector<std::string>{R"(POST {"minutes":3})", "GET ", "DELETE "}));
  // The core's first logged request is the start POST, sent as JSON.
  EXPECT_EQ(core.requests()[0]["headers"]["content-type"], "application/json");
}

// Both [::1] and its expanded form with an uppercase scheme count as this PC; two logged requests
// show both calls reached the core.
TEST_F(Sharing, TheIpv6LoopbackIsThisPc) {
  FakeCore loopback6(FakeCore::Host{"::1"});
  const Value before =
      invoke_one("sharing_status", endpoint_args("http://[::1]:" + loopback6.port()));
  EXPECT_EQ(failure_of(before), "");
  EXPECT_EQ(before["value"]["active"], false);
  const Value started = invoke_one(
      "start_sharing", start_args("HTTP://[0:0:0:0:0:0:0:1]:" + loopback6.port() + "/", 5));
  EXPECT_EQ(failure_of(started), "");
  EXPECT_EQ(started["value"]["active"], true);
  EXPECT_EQ(loopback6.requests().size(), 2u);
}

TEST_F(Sharing, OtherHostsAreRefusedWithoutBeingConnectedTo) {
  // 127.0.0.2 is not this PC by the address rule.
  palvane::testing::SilentListener elsewhere("127.0.0.2");
  const auto answers = invoke_all({
      {"sharing_status", endpoint_args(elsewhere.address())},
      {"start_sharing", start_args(elsewhere.address(), 3)},
      {"stop_sharing", endpoint_args(elsewhere.address())},
      {"stop_sharing", endpoint_args("http://192.168.1.20:7437")},
      {"sharing_status", endpoint_args("http://localhost.:7437")},
      {"sharing_status", endpoint_args("http://0.0.0.0:7437")},
      {"sharing_status", endpoint_args("ftp://127.0.0.1:7437")},
      {"sharing_status", endpoint_args("127.0.0.1:7437")},
  });
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(failure_of(answers[i]), local_only) << i;
  }
  EXPECT_EQ(failure_of(answers[6]), "Use an HTTP or HTTPS API address without embedded "
                                    "credentials, a query, or a fragment.");
  EXPECT_EQ(failure_of(answers[7]), "Enter a valid cabinet API address.");
  // No connection reached the listener; the connect that follows shows this check can see one.
  EXPECT_FALSE(elsewhere.was_connected_to());
  // The listener does notice a connection.
  elsewhere.connect_to_it();
  EXPECT_TRUE(elsewhere.was_connected_to());
}

// The reply must be a JSON object holding data. data itself may be null or any value and is passed
// on alone, dropping other members; non-JSON text, a 404 and a 307 each have their own sentence,
// and the redirect is not followed.
TEST_F(Sharing, TheReplyMustHoldData) {
  struct Case {
    std::string name;
    Value fault;
    Value value;          // on success
    std::string sentence; // empty: success
  };
  const std::vector<Case> cases = {
      {"no-data", {{"json", {{"active", true}}}}, nullptr, invalid_reply},
      {"array", {{"json", Value::array({{{"data", 1}}})}}, nullptr, invalid_reply},
      {"null-reply", {{"json", nullptr}}, nullptr, invalid_reply},
      {"null-data", {{"json", {{"data", nullptr}}}}, nullptr, ""},
      {"number-data", {{"json", {{"data", 7}, {"other", true}}}}, 7, ""},
      {"text", {{"text", "ok"}}, nullptr, "The address did not return a Palvane JSON response."},
      {"absent",
       {{"status", 404}},
       nullptr,
       "This service does not expose this feature at the supplied API address."},
      {"redirect",
       {{"status", 307}, {"headers", {{"location", "/elsewhere"}}}},
       nullptr,
       "This address redirects. Enter the final cabinet API address."},
  };
  Value cabinets = Value::object();
  for (const Case& c : cases) {
    // Each case is a named cabinet of one fake Core whose sharing route answers with the given
    // fault; core.cabinet(name) gives its address.
    cabinets[c.name] = {{"faults", {{"sharing", c.fault}}}};
  }
  FakeCore core(Value{{"cabinets", cabinets}});
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"sharing_status", endpoint_args(core.cabinet(c.name))});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    expect_answer(answers[i], c.value, c.sentence);
  }
}

} // namespace
} // namespace palvane::cabinets
