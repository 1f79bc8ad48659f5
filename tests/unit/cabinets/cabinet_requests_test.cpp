// How every outcome of a cabinet request reaches the page, probed through cabinet_snapshot and
// connect_cabinet against the fake Core.
#include "cabinet_calls.h"
#include "support/fake_core.h"
#include "support/loopback_server.h"

#include <chrono>
#include <gtest/gtest.h>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;

// Given when the body is empty, not JSON, followed by extra text, or larger than the cap.
constexpr const char* json_sentence = "The address did not return a Palvane JSON response.";
constexpr const char* reach_sentence =
    "Could not reach this cabinet. Check its address and network connection.";
constexpr const char* supply_sentence =
    "Supply a token or password for the selected authentication method.";
// Bodies up to 16 MiB (16,777,216 bytes) are read. One byte more fails, whether the size is
// declared up front or the body arrives in chunks.
constexpr std::size_t cap = 16 * 1024 * 1024;

// Wraps a fault for the fake Core's health route in one cabinet's settings.
Value health_fault(const Value& fault) {
  return Value{{"faults", {{"health", fault}}}};
}

using CabinetRequests = CabinetCommands;

TEST_F(CabinetRequests, EveryReplyOfTheHealthRouteHasItsSentence) {
  struct Case {
    std::string name;
    Value fault;
    std::string sentence; // empty: a successful snapshot
  };
  // A JSON null body is valid JSON but gets its own not-a-cabinet sentence. s401 carries its own
  // error text, yet the fixed sentence wins. s500 carries a healthy body and still fails. s299
  // lies inside 2xx and succeeds. Every 3xx tried gets the redirect sentence, with or without a
  // Location header.
  const std::vector<Case> cases = {
      {"fine", nullptr, ""},
      {"null-body", {{"json", nullptr}}, "This address is not a Palvane cabinet API."},
      {"empty-body", {{"text", ""}}, json_sentence},
      {"html-body", {{"text", "<html>Router login</html>"}}, json_sentence},
      {"trailing-garbage", {{"text", R"({"ok":true,"storage":null} x)"}}, json_sentence},
      {"no-content-204", {{"status", 204}, {"text", ""}}, json_sentence},
      {"at-cap", {{"size", cap}, {"chunked", true}}, ""},
      {"past-cap", {{"size", cap + 1}, {"chunked", true}}, json_sentence},
      {"past-cap-declared", {{"size", cap + 1}}, json_sentence},
      {"s401",
       {{"status", 401}, {"json", {{"error", "Token expired: see the console"}}}},
       "Authentication required or credentials rejected."},
      {"s403", {{"status", 403}}, "This credential does not permit the requested action."},
      {"s404",
       {{"status", 404}},
       "This service does not expose this feature at the supplied API address."},
      {"s300", {{"status", 300}}, "This address redirects. Enter the final cabinet API address."},
      {"s301",
       {{"status", 301}, {"headers", {{"location", "/target/health"}}}},
       "This address redirects. Enter the final cabinet API address."},
      {"s302",
       {{"status", 302}, {"headers", {{"location", "/target/health"}}}},
       "This address redirects. Enter the final cabinet API address."},
      {"s308",
       {{"status", 308}, {"headers", {{"location", "/target/health"}}}},
       "This address redirects. Enter the final cabinet API address."},
      {"s400", {{"status", 400}}, "The cabinet returned HTTP 400."},
      {"s405", {{"status", 405}}, "The cabinet returned HTTP 405."},
      {"s409", {{"status", 409}}, "The cabinet returned HTTP 409."},
      {"s500",
       {{"status", 500}, {"json", {{"ok", true}, {"storage", nullptr}}}},
       "The cabinet returned HTTP 500."},
      {"s503", {{"status", 503}}, "The cabinet returned HTTP 503."},
      {"s299", {{"status", 299}, {"json", {{"ok", true}, {"storage", 1}}}}, ""},
  };
  Value cabinets = Value::object();
  for (const Case& c : cases) {
    cabinets[c.name] = c.fault.is_null() ? Value::object() : health_fault(c.fault);
  }
  // The target of the redirect Location headers; it must receive nothing.
  cabinets["target"] = Value::object();
  FakeCore core(Value{{"cabinets", cabinets}});

  std::vector<Call> snapshots;
  for (const Case& c : cases) {
    snapshots.push_back({"cabinet_snapshot", snapshot_args("id-" + c.name, core.cabinet(c.name))});
  }
  const auto answers = invoke_all(snapshots);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Value& answer = answers[i];
    // Cabinet problems never reject the command: they are reported inside the snapshot.
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
    const Value& snapshot = answer["value"];
    EXPECT_EQ(failure_of(answer), cases[i].sentence);
    if (cases[i].sentence.empty()) {
      EXPECT_TRUE(snapshot["ok"].get<bool>());
      EXPECT_TRUE(snapshot["latencyMs"].is_number_unsigned());
      EXPECT_TRUE(snapshot["health"].is_object());
    } else {
      // A failed snapshot has exactly this shape, members in this order: ok false, null latency
      // and health, then the sentence.
      EXPECT_EQ(json::to_compact_text(snapshot),
                R"({"ok":false,"latencyMs":null,"health":null,"error":)" +
                    json::to_compact_text(cases[i].sentence) + "}");
    }
    // One request each, without a user agent, and no credential header when none is saved.
    const auto received = core.requests_for(cases[i].name);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["method"], "GET");
    EXPECT_EQ(received[0]["path"], "/health");
    EXPECT_FALSE(received[0]["headers"].contains("user-agent"));
    EXPECT_FALSE(received[0]["headers"].contains("authorization"));
    EXPECT_FALSE(received[0]["headers"].contains("x-palvane-client-token"));
  }
  // Redirects are reported, never followed.
  EXPECT_TRUE(core.requests_for("target").empty());
}

// A closed port, a host under the reserved .invalid name, and TLS spoken to a plain HTTP server
// all give the one reach sentence.
TEST_F(CabinetRequests, UnreachableCabinetsGiveTheTransportSentence) {
  FakeCore plain_http;
  // substr(4) drops "http", so the same host and port are addressed with https.
  const std::string tls_to_plain = "https" + plain_http.address().substr(4);
  const auto answers = invoke_all({
      {"cabinet_snapshot",
       snapshot_args("closed", "http://127.0.0.1:" +
                                   std::to_string(palvane::testing::closed_loopback_port()))},
      {"cabinet_snapshot", snapshot_args("unresolvable", "http://cabinet.invalid:7437")},
      {"cabinet_snapshot", snapshot_args("tls-to-plain", tls_to_plain)},
  });
  for (const Value& answer : answers) {
    SCOPED_TRACE(answer.dump());
    ASSERT_TRUE(answer["ok"].get<bool>());
    EXPECT_EQ(json::to_compact_text(answer["value"]),
              R"({"ok":false,"latencyMs":null,"health":null,"error":")" +
                  std::string(reach_sentence) + "\"}");
  }
}

// The fake Core requires a credential and accepts three basic pairs, one bearer token and one
// share token. Basic headers carry the standard base64 of user, colon and password; a null user
// encodes as empty.
TEST_F(CabinetRequests, CredentialsTravelInTheirThreeHeaderForms) {
  const std::string unicode_user = "\xC3\xA9ve";
  const Value auth = {{"required", true},
                      {"basic",
                       {{{"username", "ann"}, {"password", "pw:x"}},
                        {{"username", ""}, {"password", "only"}},
                        {{"username", unicode_user}, {"password", "p"}}}},
                      {"bearer", {"bearer-token"}},
                      {"share", {"share-token"}}};
  FakeCore core(Value{{"auth", auth}});
  struct Case {
    std::string id;
    Value credential;
    std::string header;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"basic", credential("basic", "ann", "pw:x"), "authorization", "Basic YW5uOnB3Ong="},
      {"basic-no-user", credential("basic", nullptr, "only"), "authorization", "Basic Om9ubHk="},
      {"basic-utf8", credential("basic", unicode_user, "p"), "authorization", "Basic w6l2ZTpw"},
      // The other modes ignore a user name.
      {"bearer", credential("bearer", "ignored", "bearer-token"), "authorization",
       "Bearer bearer-token"},
      {"share", credential("share", nullptr, "share-token"), "x-palvane-client-token",
       "share-token"},
  };
  std::vector<Call> connects;
  for (const Case& c : cases) {
    connects.push_back(
        {"connect_cabinet", connect_args(c.id, core.address(), c.credential, false)});
  }
  const auto answers = invoke_all(connects);
  const Value received = core.requests();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(failure_of(answers[i]), "");
    // The health request and the authenticated sessions request both carry the header, alone.
    int carrying = 0;
    for (const Value& request : received) {
      const Value& headers = request["headers"];
      if (headers.value(cases[i].header, "") == cases[i].value) {
        ++carrying;
        // Exactly one of the two credential headers is present in each request that carries the
        // expected value.
        EXPECT_EQ(headers.contains("authorization") + headers.contains("x-palvane-client-token"),
                  1);
        EXPECT_FALSE(headers.contains("user-agent"));
      }
    }
    EXPECT_EQ(carrying, 2);
  }
  std::vector<std::string> targets;
  for (const Value& request : received) {
    targets.push_back(request["target"]);
  }
  // Five connects, and each sends a health check followed by a one-item sessions request.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/health"), 5);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/sessions?limit=1"), 5);
}

// Mode names match exactly, so Bearer, BASIC and token are refused like an empty secret. Secrets
// with control characters pass that check, but the send fails. In every case nothing is stored and
// no request reaches the Core.
TEST_F(CabinetRequests, UnusableCredentialsAreRefusedBeforeAnythingIsSent) {
  FakeCore core;
  struct Case {
    Value credential;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {credential("Bearer", nullptr, "tok"), supply_sentence},
      {credential("BASIC", "ann", "pw"), supply_sentence},
      {credential("token", nullptr, "tok"), supply_sentence},
      {credential("basic", "ann", ""), supply_sentence},
      {credential("bearer", nullptr, ""), supply_sentence},
      {credential("share", nullptr, ""), supply_sentence},
      // A secret that cannot stand in a header is not sent: the send fails.
      {credential("bearer", nullptr, "tok\r\nx-injected: 1"), reach_sentence},
      {credential("share", nullptr, std::string("tok\x01")), reach_sentence},
      {credential("bearer", nullptr, "tok\x7F"), reach_sentence},
  };
  std::vector<Call> connects;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    connects.push_back({"connect_cabinet", connect_args("c" + std::to_string(i), core.address(),
                                                        cases[i].credential, false)});
  }
  const auto answers = invoke_all(connects);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].credential.dump());
    EXPECT_FALSE(answers[i]["ok"].get<bool>());
    EXPECT_EQ(failure_of(answers[i]), cases[i].sentence);
    // keepCredentials is false here, but even so a refused connect must leave no store entry.
    EXPECT_EQ(palvane::testing::stored_secret(entry_user("c" + std::to_string(i), core.address())),
              std::nullopt);
  }
  EXPECT_TRUE(core.requests().empty());
}

// The two slow cases run at once: a cabinet that never answers and one whose body stalls.
TEST_F(CabinetRequests, TheTwelveSecondLimitEndsSilentAndStalledReplies) {
  // Four cabinets: health hangs before the head; health stalls in the body; the sessions route
  // hangs after health answers; pairing with code 123456 hangs.
  FakeCore core(Value{{"cabinets",
                       {{"silent", health_fault({{"hang", "head"}})},
                        {"stalled", health_fault({{"hang", "body"}})},
                        {"silent-sessions", {{"faults", {{"sessions", {{"hang", "head"}}}}}}},
                        {"silent-pairing",
                         {{"sharing", {{"code", "123456"}, {"token", nullptr}}},
                          {"faults", {{"pair", {{"hang", "head"}}}}}}}}}});
  // The whole parallel run is timed. All four waits overlap, so it should last about one
  // twelve-second limit.
  const auto started = std::chrono::steady_clock::now();
  const auto answers = invoke_all({
      {"cabinet_snapshot", snapshot_args("silent", core.cabinet("silent"))},
      {"cabinet_snapshot", snapshot_args("stalled", core.cabinet("stalled"))},
      {"connect_cabinet", connect_args("sessions", core.cabinet("silent-sessions"),
                                       credential("bearer", nullptr, "tok"), false)},
      {"connect_cabinet", connect_args("pairing", core.cabinet("silent-pairing"),
                                       credential("pairing", nullptr, "123456"), false)},
  });
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(failure_of(answers[0]), "Connection timed out.");
  // A stalled health body fails as a response that is not Palvane JSON rather than as a timeout.
  EXPECT_EQ(failure_of(answers[1]), json_sentence);
  EXPECT_EQ(failure_of(answers[2]), "Connection timed out.");
  EXPECT_FALSE(answers[3]["ok"].get<bool>());
  EXPECT_EQ(failure_of(answers[3]), "Connection timed out.");
  // The limit, not something sooner, ended the waits; and each call waited once, not twice.
  EXPECT_GE(waited, std::chrono::milliseconds(11900));
  EXPECT_LT(waited, std::chrono::seconds(24));
  // The connect that timed out stored no credential.
  EXPECT_EQ(
      palvane::testing::stored_secret(entry_user("sessions", core.cabinet("silent-sessions"))),
      std::nullopt);
}

} // namespace
} // namespace palvane::cabinets
