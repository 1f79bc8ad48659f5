// cabinet_addons: the checks before anything is sent, what install and disable send, "list" with
// the saved credential, and the add-on routes' own reading of replies.
#include "cabinet_calls.h"
#include "support/fake_core.h"
#include "support/loopback_server.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;
using palvane::testing::plant_secret;

// The rejection for install and disable at any address that is not local; list is not bound by it.
constexpr const char* local_only =
    "Add-ons can only be installed on Palvane Core running on this computer.";
// The answer when the list route returns 404. An install that gets 404 passes on the cabinet's own
// error text instead.
constexpr const char* older_core =
    "This Core does not manage add-ons yet. Update Palvane Core on that computer.";

// Builds the cabinet_addons arguments. Device defaults to null and id to "cab", the id under which
// the first test plants its credentials.
Value addon_args(const std::string& endpoint, const std::string& action, const Value& addon,
                 const Value& device = nullptr, const std::string& id = "cab") {
  return Value{
      {"id", id}, {"endpoint", endpoint}, {"action", action}, {"addon", addon}, {"device", device}};
}

using Addons = CabinetCommands;

// Each call must send exactly one POST to /addons/embeddings/<action> with no credential header.
// The body carries the device only when it is exactly gpu, cpu or auto. Capitals, a leading space
// and null are dropped to an empty body rather than rejected.
TEST_F(Addons, InstallAndDisableSendTheDeviceAndNoCredential) {
  struct Case {
    std::string cabinet;
    std::string action;
    Value device;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"", "install", "gpu", R"({"device":"gpu"})"}, // the fake Core itself, not a named cabinet
      {"cpu", "install", "cpu", R"({"device":"cpu"})"},
      {"auto", "install", "auto", R"({"device":"auto"})"},
      {"capital", "install", "GPU", "{}"},
      {"blank", "install", " gpu", "{}"},
      {"null", "install", nullptr, "{}"},
      {"off", "disable", "gpu", R"({"device":"gpu"})"},
  };
  // Each named case gets its own cabinet on the fake Core, so requests_for can tell the calls
  // apart. The unnamed case uses the Core's own address.
  Value cabinets = Value::object();
  for (const Case& c : cases) {
    if (!c.cabinet.empty()) {
      cabinets[c.cabinet] = Value::object();
    }
  }
  FakeCore core(Value{{"cabinets", cabinets}});
  const auto address_of = [&](const Case& c) {
    return c.cabinet.empty() ? core.address() : core.cabinet(c.cabinet);
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    // A saved credential exists, and must not travel.
    plant_secret(entry_user("cab", address_of(c)), R"(["bearer",null,"tok"])");
    calls.push_back(
        {"cabinet_addons", addon_args(address_of(c), c.action, "embeddings", c.device)});
  }
  // All the calls run in one parallel invoke, and the answers come back in call order.
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.cabinet);
    EXPECT_EQ(failure_of(answers[i]), "");
    // A null name selects the requests made to the fake Core itself rather than to a named
    // cabinet.
    const auto sent = core.requests_for(c.cabinet.empty() ? Value() : Value(c.cabinet));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["path"], "/addons/embeddings/" + c.action);
    EXPECT_EQ(sent[0]["body"], c.body);
    EXPECT_EQ(sent[0]["headers"]["content-type"], "application/json");
    EXPECT_FALSE(sent[0]["headers"].contains("authorization"));
    EXPECT_FALSE(sent[0]["headers"].contains("x-palvane-client-token"));
  }
  // The fake Core's reply passes through as the value: install reports an installing job in its
  // download phase, and disable reports off.
  EXPECT_EQ(answers[0]["value"]["data"]["state"], "installing");
  EXPECT_EQ(answers[0]["value"]["data"]["job"]["phase"], "download");
  EXPECT_EQ(answers[6]["value"]["data"]["state"], "off");
}

TEST_F(Addons, TheAddonIsCheckedBeforeTheAddressAndNothingIsSent) {
  FakeCore core;
  const std::string remote = "http://192.168.1.20:7437";
  struct Case {
    std::string endpoint;
    std::string action;
    Value addon;
    std::string sentence;
  };
  // The checks run in a fixed order: action first, then the add-on, then the address. The last
  // case shows this: a missing add-on with an empty action still gets Unknown add-on action.
  // Add-on names match exactly, so capitals, spaces, path pieces, percent escapes, queries and
  // non-ASCII letters are unknown. Any address that is not local gets local_only, even one that
  // does not parse, one with a trailing-dot localhost, or one with a query.
  const std::vector<Case> cases = {
      {"not an address", "install", nullptr, "Choose an add-on."},
      {remote, "disable", nullptr, "Choose an add-on."},
      {"not an address", "install", "Embeddings", "Unknown add-on."},
      {remote, "install", "search embeddings", "Unknown add-on."},
      {core.address(), "install", "", "Unknown add-on."},
      {core.address(), "install", "../health", "Unknown add-on."},
      {core.address(), "disable", "emb%2F", "Unknown add-on."},
      {core.address(), "install", "embeddings?x", "Unknown add-on."},
      {core.address(), "install", "embe\xC3\xA9", "Unknown add-on."},
      {remote, "install", "embeddings", local_only},
      {"https://cabinet.example", "disable", "tabulet", local_only},
      {"not an address", "install", "embeddings", local_only},
      {"http://127.0.0.1:7437/?", "install", "embeddings", local_only},
      {"ftp://127.0.0.1", "install", "embeddings", local_only},
      {"http://localhost.:7437", "install", "embeddings", local_only},
      {core.address(), "Install", "embeddings", "Unknown add-on action."},
      {core.address(), "remove", "embeddings", "Unknown add-on action."},
      {"not an address", "", nullptr, "Unknown add-on action."},
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"cabinet_addons", addon_args(c.endpoint, c.action, c.addon, "gpu")});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].endpoint + " " + cases[i].action + " " + cases[i].addon.dump());
    EXPECT_EQ(answers[i].value("error", ""), cases[i].sentence);
  }
  // No rejected call may reach the fake Core.
  EXPECT_TRUE(core.requests().empty());
}

// list is allowed at an address that is not local, and it sends the saved bearer credential when
// one exists for the call's id.
TEST_F(Addons, ListReachesARemoteCabinetWithTheSavedCredential) {
  // 127.0.0.2 is not this PC by the address rule, yet reaches a server listening everywhere.
  FakeCore everywhere(FakeCore::Host{"0.0.0.0"}, Value{{"auth", {{"bearer", {"tok"}}}}});
  const std::string remote = "http://127.0.0.2:" + everywhere.port();
  plant_secret(entry_user("remote", remote), R"(["bearer",null,"tok"])");
  // The trailing slash in the first address normalizes to the address the secret was planted
  // under. The second id has no secret. The third call shows that install stays refused at this
  // address.
  const auto answers = invoke_all({
      {"cabinet_addons", addon_args(remote + "/", "list", nullptr, nullptr, "remote")},
      {"cabinet_addons", addon_args(remote, "list", nullptr, nullptr, "no-credential")},
      {"cabinet_addons", addon_args(remote, "install", "embeddings", nullptr, "remote")},
  });
  EXPECT_EQ(failure_of(answers[0]), "");
  EXPECT_EQ(answers[0]["value"]["data"][0]["id"], "embeddings");
  EXPECT_EQ(failure_of(answers[1]), "");
  EXPECT_EQ(failure_of(answers[2]), local_only);
  // Only the two list calls arrive, both as GET /addons. Sorting removes any dependence on the
  // order of the parallel runs, and exactly one request carries the bearer header.
  std::vector<std::string> authorizations;
  for (const Value& request : everywhere.requests()) {
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["path"], "/addons");
    authorizations.push_back(request["headers"].value("authorization", "(none)"));
  }
  std::ranges::sort(authorizations);
  EXPECT_EQ(authorizations, (std::vector<std::string>{"(none)", "Bearer tok"}));
}

// These are refused before sending: a saved mode written Bearer, saved text that is not JSON, an
// empty id, and an address without a scheme.
TEST_F(Addons, ListRefusesAnUnusableSavedCredentialBeforeSending) {
  FakeCore core;
  plant_secret(entry_user("bad-mode", core.address()), R"(["Bearer",null,"tok"])");
  plant_secret(entry_user("unreadable", core.address()), "not json");
  const auto answers = invoke_all({
      {"cabinet_addons", addon_args(core.address(), "list", nullptr, nullptr, "bad-mode")},
      {"cabinet_addons", addon_args(core.address(), "list", nullptr, nullptr, "unreadable")},
      {"cabinet_addons", addon_args(core.address(), "list", nullptr, nullptr, "")},
      {"cabinet_addons", addon_args("localhost:7437", "list", nullptr, nullptr, "")},
  });
  EXPECT_EQ(failure_of(answers[0]),
            "Supply a token or password for the selected authentication method.");
  EXPECT_EQ(failure_of(answers[1]), "Saved credentials could not be read. Reconnect this cabinet.");
  EXPECT_EQ(failure_of(answers[2]), "Invalid cabinet identifier.");
  // localhost:7437 gets the unsupported-address sentence, not the invalid one, in line with
  // address_test.
  EXPECT_EQ(failure_of(answers[3]),
            "Use an HTTP or HTTPS API address without embedded credentials, a query, or a "
            "fragment.");
  EXPECT_TRUE(core.requests().empty());
}

// Each case makes one add-on route on the fake Core answer with a fault, and expect_answer checks
// either the value passed through or the sentence. A 409 counts as an answer. A 2xx body that is
// not JSON reads as null. A 404 means an older Core only for list. A 3xx is never followed. A
// string error member is used for 3xx and 5xx, but 401 and 403 get fixed sentences.
TEST_F(Addons, RepliesAreJudgedByTheirOwnRule) {
  struct Case {
    std::string name;
    std::string action;
    Value fault;
    Value value;          // on success
    std::string sentence; // empty: success
  };
  // A 409 with a JSON body is not a failure: the whole body, including its error member, is the
  // value.
  const Value busy = {{"error", "Already installing."}, {"data", {{"id", "embeddings"}}}};
  // A 2xx page of HTML is not rejected; it reads as a null value for list and install alike.
  const Value html = {{"status", 200},
                      {"text", "<!doctype html><p>Welcome</p>"},
                      {"headers", {{"content-type", "text/html"}}}};
  const Value moved = {{"location", "/elsewhere"}};
  const std::vector<Case> cases = {
      {"conflict", "install", {{"status", 409}, {"json", busy}}, busy, ""},
      {"conflict-text", "install", {{"status", 409}, {"text", "busy"}}, nullptr, ""},
      {"html", "install", html, nullptr, ""},
      {"html-list", "list", html, nullptr, ""},
      {"null", "list", {{"json", nullptr}}, nullptr, ""},
      {"accepted", "install", {{"status", 202}, {"json", {{"data", 1}}}}, {{"data", 1}}, ""},
      {"empty", "disable", {{"status", 204}, {"text", ""}}, nullptr, ""},
      {"list-404",
       "list",
       {{"status", 404}, {"json", {{"error", "Not here."}}}},
       nullptr,
       older_core},
      {"install-404",
       "install",
       {{"status", 404}, {"json", {{"error", "No such add-on."}}}},
       nullptr,
       "No such add-on."},
      {"install-404-text",
       "install",
       {{"status", 404}, {"text", "missing"}},
       nullptr,
       "The cabinet returned HTTP 404."},
      {"redirect",
       "install",
       {{"status", 302}, {"text", "moved"}, {"headers", moved}},
       nullptr,
       "The cabinet returned HTTP 302."},
      {"redirect-error",
       "list",
       {{"status", 302}, {"json", {{"error", "Moved away."}}}, {"headers", moved}},
       nullptr,
       "Moved away."},
      {"redirect-number",
       "list",
       {{"status", 302}, {"json", {{"error", 302}}}},
       nullptr,
       "The cabinet returned HTTP 302."},
      {"unauthorized",
       "list",
       {{"status", 401}, {"json", {{"error", "Token expired."}}}},
       nullptr,
       "Authentication required or credentials rejected."},
      {"forbidden",
       "install",
       {{"status", 403}, {"json", {{"error", "Remote."}}}},
       nullptr,
       "Add-ons are managed on the computer that hosts this cabinet."},
      {"failing",
       "list",
       {{"status", 500}, {"json", {{"error", "Index broken."}}}},
       nullptr,
       "Index broken."},
      {"failing-array",
       "install",
       {{"status", 500}, {"json", Value::array({"x"})}},
       nullptr,
       "The cabinet returned HTTP 500."},
  };
  Value cabinets = Value::object();
  for (const Case& c : cases) {
    // list faults go on the addons route; install and disable faults go on addon-action.
    const std::string route = c.action == "list" ? "addons" : "addon-action";
    cabinets[c.name] = {{"faults", {{route, c.fault}}}};
  }
  // The Location of the redirect cases points at /elsewhere; the last check shows that nothing is
  // ever requested there.
  cabinets["elsewhere"] = Value::object();
  FakeCore core(Value{{"cabinets", cabinets}});
  std::vector<Call> calls;
  for (const Case& c : cases) {
    // list sends no add-on (null), while install sends embeddings.
    calls.push_back({"cabinet_addons", addon_args(core.cabinet(c.name), c.action,
                                                  c.action == "list" ? Value() : "embeddings")});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    expect_answer(answers[i], c.value, c.sentence);
  }
  EXPECT_TRUE(core.requests_for("elsewhere").empty());
}

// closed_loopback_port gives a port with nothing listening. The silent cabinet hangs before the
// response head, and the stalled one hangs partway through the body.
TEST_F(Addons, UnreachableSilentAndStalledCabinets) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port());
  FakeCore core(Value{{"cabinets",
                       {{"silent", {{"faults", {{"addons", {{"hang", "head"}}}}}}},
                        {"stalled", {{"faults", {{"addons", {{"hang", "body"}}}}}}}}}});
  const auto answers = invoke_all({
      {"cabinet_addons", addon_args(closed, "install", "embeddings")},
      {"cabinet_addons", addon_args(closed, "list", nullptr)},
      {"cabinet_addons", addon_args(core.cabinet("silent"), "list", nullptr)},
      {"cabinet_addons", addon_args(core.cabinet("stalled"), "list", nullptr)},
  });
  EXPECT_EQ(failure_of(answers[0]), "Could not reach this cabinet.");
  EXPECT_EQ(failure_of(answers[1]), "Could not reach this cabinet.");
  EXPECT_EQ(failure_of(answers[2]), "Connection timed out.");
  // A 2xx body that never ends cannot be read, so it counts as null.
  ASSERT_TRUE(answers[3].value("ok", false)) << answers[3].dump();
  EXPECT_EQ(answers[3]["value"], nullptr);
}

} // namespace
} // namespace palvane::cabinets
