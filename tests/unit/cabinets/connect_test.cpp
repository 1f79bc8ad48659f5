// connect_cabinet and cabinet_snapshot: the probe's checks, pairing, and what is stored when.
#include "cabinet_calls.h"
#include "support/fake_core.h"

#include <gtest/gtest.h>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;
using palvane::testing::plant_secret;
using palvane::testing::stored_secret;

// Each sentence below is compared verbatim with a command's failure text, so a change to the
// wording in the commands must be made here as well.
constexpr const char* six_digits = "Enter the six-digit code shown on the other computer.";
constexpr const char* invalid_pairing = "The cabinet returned an invalid pairing credential.";
constexpr const char* missing = "The saved credential is missing. Enter it again to reconnect.";
constexpr const char* not_a_cabinet = "This address is not a Palvane cabinet API.";
constexpr const char* unexpected_sessions =
    "The cabinet's authenticated API did not return the expected response.";
constexpr const char* rejected = "Authentication required or credentials rejected.";

// Builds {"faults":{route: what}}, the cabinet state these tests hand to FakeCore to make one
// route misbehave; for example, fault("health", {{"status", 500}}) gives
// {"faults":{"health":{"status":500}}}.
Value fault(const std::string& route, const Value& what) {
  return Value{{"faults", {{route, what}}}};
}

// Reads the secret stored under entry_user(id, address) and turns absence into the text
// "(nothing)", so one EXPECT_EQ can check both a stored credential and the lack of one.
std::string saved(const std::string& id, const std::string& address) {
  return stored_secret(entry_user(id, address)).value_or("(nothing)");
}

using Connect = CabinetCommands;

// Every case gets its own cabinet in one FakeCore, and all connects run in one invoke_all; answers
// are matched to cases by index, so the two vectors must stay in the same order.
TEST_F(Connect, TheProbeChecksTheShapeOfEachReply) {
  // An empty sentence means the connect must succeed, and only then is ok compared with the
  // snapshot's "ok".
  struct Case {
    std::string name;
    Value state;
    bool with_credential;
    std::string sentence; // empty: success
    bool ok = true;       // the snapshot's "ok" on success
  };
  // Requires the bearer token "tok", the token every with_credential case sends; "sessions-401"
  // expects "other" instead, so the same "tok" is rejected there.
  const Value bearer = {{"required", true}, {"bearer", {"tok"}}};
  // The cases without a credential vary only the health body: arrays, numbers, a missing storage
  // member and a string ok are all refused as not_a_cabinet, while storage present but null
  // passes. The sessions- cases send a credential, so the authenticated sessions reply is checked
  // as well.
  const std::vector<Case> cases = {
      {"array", fault("health", {{"json", Value::array({true})}}), false, not_a_cabinet},
      {"number", fault("health", {{"json", 7}}), false, not_a_cabinet},
      {"no-storage", fault("health", {{"json", {{"ok", true}}}}), false, not_a_cabinet},
      {"ok-text", fault("health", {{"json", {{"ok", "true"}, {"storage", 1}}}}), false,
       not_a_cabinet},
      {"storage-null", fault("health", {{"json", {{"ok", true}, {"storage", nullptr}}}}), false,
       ""},
      {"unwell", {{"ok", false}}, false, "", false},
      {"unwell-authenticated", {{"ok", false}, {"auth", bearer}}, true, "", false},
      {"authenticated", {{"auth", bearer}}, true, ""},
      {"sessions-401", {{"auth", {{"required", true}, {"bearer", {"other"}}}}}, true, rejected},
      {"sessions-object", fault("sessions", {{"json", {{"data", Value::object()}}}}), true,
       unexpected_sessions},
      {"sessions-array", fault("sessions", {{"json", Value::array()}}), true, unexpected_sessions},
      {"sessions-404", fault("sessions", {{"status", 404}}), true,
       "This service does not expose this feature at the supplied API address."},
      {"sessions-text", fault("sessions", {{"text", "ok"}}), true,
       "The address did not return a Palvane JSON response."},
  };
  // Each cabinet is named after its case, so one case's faults cannot change another case's
  // replies.
  Value cabinets = Value::object();
  for (const Case& c : cases) {
    cabinets[c.name] = c.state;
  }
  FakeCore core(Value{{"cabinets", cabinets}});
  std::vector<Call> connects;
  for (const Case& c : cases) {
    // Cases without with_credential connect with a null auth, meaning no credential at all.
    const Value auth = c.with_credential ? credential("bearer", nullptr, "tok") : Value(nullptr);
    // The final false means a saved credential is not kept, so the auth argument given here is the
    // one used.
    connects.push_back(
        {"connect_cabinet", connect_args(c.name, core.cabinet(c.name), auth, false)});
  }
  const auto answers = invoke_all(connects);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // failure_of yields an empty string for a successful answer, which is why an empty sentence
    // stands for success.
    EXPECT_EQ(failure_of(answers[i]), c.sentence);
    if (c.sentence.empty()) {
      const Value& snapshot = answers[i]["value"];
      // The snapshot's ok follows the health body's ok, so an unwell cabinet still makes a
      // successful command whose snapshot reports ok false.
      EXPECT_EQ(snapshot["ok"].get<bool>(), c.ok);
      EXPECT_EQ(snapshot["health"]["ok"], c.ok);
      EXPECT_TRUE(snapshot["latencyMs"].is_number_unsigned());
      EXPECT_EQ(snapshot["error"], nullptr);
      // A success stores the credential, even when the cabinet reports itself unwell.
      EXPECT_EQ(saved(c.name, core.cabinet(c.name)),
                c.with_credential ? R"({"mode":"bearer","username":null,"secret":"tok"})"
                                  : "(nothing)");
    } else {
      // A failed probe rejects the command and stores nothing.
      EXPECT_FALSE(answers[i]["ok"].get<bool>());
      // A failed probe must not leave a stored credential behind, whether or not one was sent.
      EXPECT_EQ(saved(c.name, core.cabinet(c.name)), "(nothing)");
    }
  }
}

// The cabinet named "plain" returns a rich health body; "slow-sessions" delays health by 200 ms
// and sessions by 3000 ms, which is what bounds the latency below.
TEST_F(Connect, SnapshotsCarryTheWholeHealthReplyAndTheLatency) {
  // Extra members, a nested storage object and a version string must all reach the snapshot
  // unchanged, not only ok and storage.
  const Value health = {{"ok", true},
                        {"storage", {{"documents", 3}, {"engine", "x"}}},
                        {"version", "2.0.0-beta.1"},
                        {"extra", Value::array({1, "two"})}};
  FakeCore core(
      Value{{"cabinets",
             {{"plain", fault("health", {{"json", health}})},
              // The authenticated check is not part of the latency.
              {"slow-sessions",
               {{"faults", {{"health", {{"delayMs", 200}}}, {"sessions", {{"delayMs", 3000}}}}},
                {"auth", {{"required", true}, {"share", {"s-token"}}}}}}}}});
  // The credential is planted in the three-element array form for id "slow". Its share token
  // matches the cabinet's auth, so the snapshot authenticates with it.
  plant_secret(entry_user("slow", core.cabinet("slow-sessions")), R"(["share",null,"s-token"])");
  const auto answers =
      invoke_all({{"cabinet_snapshot", snapshot_args("plain", core.cabinet("plain"))},
                  {"cabinet_snapshot", snapshot_args("slow", core.cabinet("slow-sessions"))}});
  const Value& plain = answers[0]["value"];
  // The whole snapshot is compared as compact text, so its member order (ok, latencyMs, health,
  // error) is fixed. The latency varies from run to run, so it is copied from the answer itself.
  EXPECT_EQ(json::to_compact_text(plain), R"({"ok":true,"latencyMs":)" + plain["latencyMs"].dump() +
                                              R"(,"health":)" + json::to_compact_text(health) +
                                              R"(,"error":null})");
  const Value& slow = answers[1]["value"];
  EXPECT_EQ(slow["error"], nullptr);
  // The latency is at least the 200 ms health delay but under the 3000 ms sessions delay, so only
  // the health request is timed.
  EXPECT_GE(slow["latencyMs"].get<std::uint64_t>(), 200u);
  EXPECT_LT(slow["latencyMs"].get<std::uint64_t>(), 3000u);
}

// With keepCredentials true, only the saved credential counts and the auth argument is ignored.
TEST_F(Connect, KeepCredentialsUsesTheSavedOneAndNothingElse) {
  FakeCore core(Value{
      {"auth", {{"required", true}, {"basic", {{{"username", "ann"}, {"password", "pw"}}}}}}});
  // A null auth, a correct basic credential and a pairing code are all refused the same way,
  // because nothing is saved for the id "none".
  const std::vector<Value> auths = {nullptr, credential("basic", "ann", "pw"),
                                    credential("pairing", nullptr, "123456")};
  std::vector<Call> calls;
  for (const Value& auth : auths) {
    calls.push_back({"connect_cabinet", connect_args("none", core.address(), auth, true)});
  }
  for (const Value& answer : invoke_all(calls)) {
    EXPECT_FALSE(answer["ok"].get<bool>());
    EXPECT_EQ(failure_of(answer), missing);
  }
  // Nothing reached the cabinet, so the missing credential is detected before any request is made.
  EXPECT_TRUE(core.requests().empty());

  // With a saved credential the auth argument is ignored, a wrong one included.
  const std::string stored = R"({"mode":"basic","username":"ann","secret":"pw"})";
  plant_secret(entry_user("kept", core.address()), stored);
  // A bearer credential with the wrong token is passed on purpose; it must not be sent.
  const auto answer =
      invoke_one("connect_cabinet", connect_args("kept", core.address(),
                                                 credential("bearer", nullptr, "wrong"), true));
  EXPECT_EQ(failure_of(answer), "");
  for (const Value& request : core.requests()) {
    // Every request carries the Basic header made from the saved ann/pw pair, never a Bearer
    // header built from the argument.
    EXPECT_EQ(request["headers"].value("authorization", ""), "Basic YW5uOnB3");
  }
  // A successful connect with a kept credential leaves the stored text byte for byte as it was
  // planted.
  EXPECT_EQ(saved("kept", core.address()), stored); // written by nobody
}

TEST_F(Connect, AFailedConnectLeavesTheStoreAsItWas) {
  // The cabinet "down" answers health with HTTP 500; "fine" has an empty state and answers
  // normally.
  FakeCore core(Value{
      {"cabinets", {{"down", fault("health", {{"status", 500}})}, {"fine", Value::object()}}}});
  const std::string earlier = R"({"mode":"bearer","username":null,"secret":"earlier"})";
  // Both ids start with the same saved credential, so any later change to either one shows up in
  // the checks.
  plant_secret(entry_user("x", core.cabinet("down")), earlier);
  plant_secret(entry_user("y", core.cabinet("fine")), earlier);

  const auto answers = invoke_all({
      {"connect_cabinet",
       connect_args("x", core.cabinet("down"), credential("bearer", nullptr, "newer"), false)},
      {"connect_cabinet", connect_args("x", core.cabinet("down"), nullptr, false)},
      // No auth and a valid id: the probe succeeds and the saved credential is removed.
      {"connect_cabinet", connect_args("y", core.cabinet("fine"), nullptr, false)},
      // No auth and an empty id: the cabinet is probed, then the id is refused.
      {"connect_cabinet", connect_args("", core.cabinet("fine"), nullptr, false)},
  });
  // The newer credential and the null auth both fail on the probe, and the check of x's entry
  // below shows neither call touched it.
  EXPECT_EQ(failure_of(answers[0]), "The cabinet returned HTTP 500.");
  EXPECT_EQ(failure_of(answers[1]), "The cabinet returned HTTP 500.");
  EXPECT_EQ(saved("x", core.cabinet("down")), earlier);
  EXPECT_EQ(failure_of(answers[2]), "");
  // A successful connect with a null auth deletes the credential that was saved earlier for y.
  EXPECT_EQ(saved("y", core.cabinet("fine")), "(nothing)");
  EXPECT_FALSE(answers[3]["ok"].get<bool>());
  // The empty id is refused only after the probe, which the count below confirms.
  EXPECT_EQ(failure_of(answers[3]), "Invalid cabinet identifier.");
  // Requests to "fine" are counted: one from y's connect and one from the connect with the empty
  // id, giving 2.
  int fine_probes = 0;
  for (const Value& request : core.requests()) {
    fine_probes += request["cabinet"] == "fine";
  }
  EXPECT_EQ(fine_probes, 2);
}

// FakeCore would accept 123456, yet every code below is refused. The list covers five and seven
// digits, a letter, leading and trailing spaces, the empty string, and entries containing
// non-ASCII bytes.
TEST_F(Connect, PairingCodesAreSixAsciiDigitsCheckedFirst) {
  FakeCore core(Value{{"sharing", {{"code", "123456"}, {"token", nullptr}}}});
  const std::vector<std::string> codes = {
      "12345",
      "1234567",
      "12a456",
      "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96",
      " 123456",
      "123456 ",
      "",
      "\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6",
      "12345\xC2\xB2"};
  std::vector<Call> calls;
  for (const std::string& code : codes) {
    // The code is refused before the address (here no address at all) is looked at.
    calls.push_back({"connect_cabinet", connect_args("p", "not an address",
                                                     credential("pairing", nullptr, code), false)});
    // Each code is sent twice, once with an unusable address and once with the real one; answers
    // 2k and 2k+1 both belong to codes[k], hence i / 2 below.
    calls.push_back({"connect_cabinet", connect_args("p", core.address(),
                                                     credential("pairing", nullptr, code), false)});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(codes[i / 2]);
    EXPECT_FALSE(answers[i]["ok"].get<bool>());
    EXPECT_EQ(failure_of(answers[i]), six_digits);
  }
  // Since no request was made and nothing was stored, the code check runs before any network step.
  EXPECT_TRUE(core.requests().empty());
  EXPECT_EQ(saved("p", core.address()), "(nothing)");
}

// Shows the token length limit: 32 bytes are refused and 33 are accepted.
TEST_F(Connect, PairingTradesTheCodeForAShareTokenOfMoreThan32Bytes) {
  const std::string token_32(32, 'k');
  const std::string token_33(33, 'k');
  const std::string token_64 = std::string(32, 'a') + std::string(32, 'b');
  auto sharing = [](const Value& token) {
    return Value{{"sharing", {{"code", "654321"}, {"token", token}}}};
  };
  // "number" pairs to an integer token, "no-token" to an object without a token, and "not-object"
  // to an array holding a 40-character string, refused even though it is long enough.
  // "not-sharing" has no sharing set up, and "probe-fails" pairs correctly but its health check
  // returns HTTP 503.
  FakeCore core(
      Value{{"cabinets",
             {{"t32", sharing(token_32)},
              {"t33", sharing(token_33)},
              {"t64", sharing(token_64)},
              {"number",
               {{"sharing", {{"code", "654321"}, {"token", nullptr}}},
                {"faults", {{"pair", {{"json", {{"token", 1234567890123456789}}}}}}}}},
              {"no-token", fault("pair", {{"json", {{"data", "x"}}}})},
              {"not-object", fault("pair", {{"json", Value::array({std::string(40, 'k')})}})},
              {"not-sharing", Value::object()},
              {"pair-404", fault("pair", {{"status", 404}})},
              {"probe-fails",
               {{"sharing", {{"code", "654321"}, {"token", token_64}}},
                {"faults", {{"health", {{"status", 503}}}}}}}}}});
  struct Case {
    std::string cabinet;
    std::string code;
    std::string sentence;
  };
  // t64 with 654322 shows that a wrong code is reported as rejected credentials.
  const std::vector<Case> cases = {
      {"t32", "654321", invalid_pairing},
      {"t33", "654321", ""},
      {"t64", "654321", ""},
      {"t64", "654322", rejected},
      {"number", "654321", invalid_pairing},
      {"no-token", "654321", invalid_pairing},
      {"not-object", "654321", invalid_pairing},
      {"not-sharing", "654321", "This credential does not permit the requested action."},
      {"pair-404", "654321",
       "This service does not expose this feature at the supplied API address."},
      {"probe-fails", "654321", "The cabinet returned HTTP 503."},
  };
  std::vector<Call> calls;
  // Each call uses its own id "pair" + i, so every case's stored entry is checked on its own.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    calls.push_back(
        {"connect_cabinet", connect_args("pair" + std::to_string(i), core.cabinet(cases[i].cabinet),
                                         credential("pairing", nullptr, cases[i].code), false)});
  }
  const auto answers = invoke_all(calls);
  // All requests are read once, after every call has finished.
  const Value received = core.requests();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.cabinet + " " + c.code);
    EXPECT_EQ(failure_of(answers[i]), c.sentence);
    const std::string id = "pair" + std::to_string(i);
    if (c.sentence.empty()) {
      // Only t33 and t64 succeed; their entries hold mode share with the received token as the
      // secret.
      const std::string token = c.cabinet == "t33" ? token_33 : token_64;
      EXPECT_EQ(saved(id, core.cabinet(c.cabinet)),
                R"({"mode":"share","username":null,"secret":")" + token + "\"}");
    } else {
      EXPECT_EQ(saved(id, core.cabinet(c.cabinet)), "(nothing)");
    }
  }
  // The pairing request carries the code and nothing else; the probe then carries the token.
  for (const Value& request : received) {
    const Value& headers = request["headers"];
    // Pairing is a bare POST: only the share code header, with no authorization, client token,
    // user agent or body.
    if (request["path"] == "/pair") {
      EXPECT_EQ(request["method"], "POST");
      EXPECT_TRUE(headers.contains("x-palvane-share-code"));
      EXPECT_FALSE(headers.contains("authorization"));
      EXPECT_FALSE(headers.contains("x-palvane-client-token"));
      EXPECT_FALSE(headers.contains("user-agent"));
      EXPECT_EQ(headers.value("content-length", "0"), "0");
    } else if (request["cabinet"] == "t33") {
      // After pairing, t33's probe authenticates with the token it just received.
      EXPECT_EQ(headers.value("x-palvane-client-token", ""), token_33);
    }
  }
  // A refused token is never used for a probe.
  for (const Value& request : received) {
    // For t32 and number, the only requests are to /pair, since their tokens were refused before
    // any probe.
    if (request["cabinet"] == "t32" || request["cabinet"] == "number") {
      EXPECT_EQ(request["path"], "/pair");
    }
  }
}

TEST_F(Connect, SnapshotsOfUnreachableOrUnnamedCabinets) {
  const auto answers = invoke_all({
      {"cabinet_snapshot", snapshot_args("gone", "http://127.0.0.1:9")},
      {"cabinet_snapshot", snapshot_args("", "http://127.0.0.1:9")},
      {"cabinet_snapshot", snapshot_args("bad", "127.0.0.1:7437")},
      {"cabinet_snapshot", snapshot_args("bad", "http://host/?")},
      {"connect_cabinet", connect_args("bad", "ftp://host", nullptr, false)},
  });
  // An unreachable cabinet does not fail the command: the snapshot has ok false, null latency and
  // health, and an error sentence.
  ASSERT_TRUE(answers[0]["ok"].get<bool>());
  EXPECT_EQ(json::to_compact_text(answers[0]["value"]),
            R"({"ok":false,"latencyMs":null,"health":null,"error":"Could not reach this cabinet. )"
            R"(Check its address and network connection."})");
  // An empty id is refused by cabinet_snapshot just as it is by connect_cabinet.
  EXPECT_EQ(failure_of(answers[1]), "Invalid cabinet identifier.");
  // An address with no scheme gets the invalid-address sentence, while a query or an ftp scheme
  // gets the scheme sentence below.
  EXPECT_EQ(failure_of(answers[2]), "Enter a valid cabinet API address.");
  const std::string scheme_sentence =
      "Use an HTTP or HTTPS API address without embedded credentials, a query, or a fragment.";
  EXPECT_EQ(failure_of(answers[3]), scheme_sentence);
  EXPECT_FALSE(answers[4]["ok"].get<bool>());
  // connect_cabinet gives the same scheme sentence that cabinet_snapshot does.
  EXPECT_EQ(failure_of(answers[4]), scheme_sentence);
}

TEST_F(Connect, TheAuthArgumentIsACredentialOrNull) {
  FakeCore core(Value{{"auth", {{"bearer", {"tok"}}}}});
  struct Case {
    Value args;
    std::string error; // empty: accepted
  };
  // Argument errors name the argument and the command, then describe the fault.
  const std::string prefix = "invalid args `auth` for command `connect_cabinet`: ";
  // Leaving auth out is the same as passing null, but a missing keepCredentials is refused. A bare
  // string, a token member in place of secret, a four-element array and an integer secret each get
  // their own description.
  const std::vector<Case> cases = {
      {{{"id", "a"}, {"endpoint", core.address()}, {"keepCredentials", false}}, ""},
      {{{"id", "a"}, {"endpoint", core.address()}, {"auth", nullptr}, {"keepCredentials", false}},
       ""},
      {{{"id", "a"}, {"endpoint", core.address()}, {"auth", nullptr}},
       "invalid args `keepCredentials` for command `connect_cabinet`: command connect_cabinet "
       "missing required key keepCredentials"},
      {connect_args("a", core.address(), "hunter2", false),
       prefix + "invalid type: string, expected a Credential object"},
      {connect_args("a", core.address(), {{"mode", "bearer"}, {"token", "hunter2"}}, false),
       prefix + "missing field `secret`"},
      {connect_args("a", core.address(), Value::array({"bearer", nullptr, "hunter2", 1}), false),
       prefix + "invalid length 4, expected an array of 3 elements (mode, username, secret)"},
      {connect_args("a", core.address(), {{"mode", "bearer"}, {"secret", 20240101}}, false),
       prefix + "invalid type: integer, expected a string for `secret`"},
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"connect_cabinet", c.args});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].args.dump());
    EXPECT_EQ(failure_of(answers[i]), cases[i].error);
    // No error may quote the secret that was passed in.
    EXPECT_EQ(failure_of(answers[i]).find("hunter2"), std::string::npos);
  }
  // The three-element array form is read like the object.
  const auto answer =
      invoke_one("connect_cabinet", connect_args("arr", core.address(),
                                                 Value::array({"bearer", nullptr, "tok"}), false));
  // The array form connects and is stored in the object form.
  EXPECT_EQ(failure_of(answer), "");
  EXPECT_EQ(saved("arr", core.address()), R"({"mode":"bearer","username":null,"secret":"tok"})");
}

} // namespace
} // namespace palvane::cabinets
