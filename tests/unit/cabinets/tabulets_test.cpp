// cabinet_tabulet: the Tabulet address as one encoded segment, the three actions with the saved
// credential, and the order of the checks.
#include "cabinet_calls.h"
#include "cabinets/tabulets.h"
#include "support/fake_core.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;
using palvane::testing::plant_secret;

// The sentence for schema or rebuild without a Tabulet name.
constexpr const char* choose = "Choose a Tabulet.";

// name defaults to null, since list takes none.
Value tabulet_args(const std::string& id, const std::string& endpoint, const std::string& action,
                   const Value& name = nullptr) {
  return Value{{"id", id}, {"endpoint", endpoint}, {"action", action}, {"name", name}};
}

// The name becomes one percent-encoded segment after /tabulet. /, \, %, ?, # and quoting
// characters are escaped, so %2e%2e is encoded again and cannot decode to "..", and each UTF-8
// byte becomes %XX. Tabs and line breaks are dropped, "." and ".." leave no segment, "..." is
// kept, an empty name leaves a trailing slash, and a base path stays ahead of /tabulet.
TEST(TabuletAddress, TheNameIsOneEncodedSegment) {
  const std::string base = "http://127.0.0.1:7437";
  struct Case {
    std::string address;
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {base, "invoices", base + "/tabulet/invoices"},
      {base, "team notes", base + "/tabulet/team%20notes"},
      {base, "a/b", base + "/tabulet/a%2Fb"},
      {base, "a\\b", base + "/tabulet/a%5Cb"},
      {base, "100%", base + "/tabulet/100%25"},
      {base, "%2e%2e", base + "/tabulet/%252e%252e"},
      {base, "q?x#y", base + "/tabulet/q%3Fx%23y"},
      {base, "<\"`{}>", base + "/tabulet/%3C%22%60%7B%7D%3E"},
      {base, "caf\xC3\xA9", base + "/tabulet/caf%C3%A9"},
      {base, "a\tb\nc\r", base + "/tabulet/abc"},
      {base, "..", base + "/tabulet"},
      {base, ".", base + "/tabulet"},
      {base, "...", base + "/tabulet/..."},
      {base, "", base + "/tabulet/"},
      {"https://cabinets.example/team/api", "x", "https://cabinets.example/team/api/tabulet/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = tabulet_address(c.address, c.name);
    ASSERT_TRUE(address) << address.error();
    EXPECT_EQ(address->href(), c.expected);
  }
  // An unparsable address yields the error instead of an address.
  EXPECT_EQ(tabulet_address("no address", "x").error(), "Enter a valid cabinet API address.");
}

using Tabulets = CabinetCommands;

TEST_F(Tabulets, EachActionReachesItsRouteWithTheSavedCredential) {
  // The fake Core's rebuild takes ten minutes, so it is still running for the second batch.
  FakeCore core(Value{{"auth", {{"required", true}, {"share", {"share-token"}}}},
                      {"timing", {{"rebuildMs", 600000}}}});
  // The saved share credential goes out as the x-palvane-client-token header, as the keys below
  // show.
  plant_secret(entry_user("cab", core.address()), R"(["share",null,"share-token"])");
  const auto first = invoke_all({
      {"cabinet_tabulet", tabulet_args("cab", core.address(), "list")},
      {"cabinet_tabulet", tabulet_args("cab", core.address() + "/", "schema", "team notes")},
      {"cabinet_tabulet", tabulet_args("cab", core.address(), "rebuild", "invoices")},
      {"cabinet_tabulet", tabulet_args("cab", core.address(), "list", "ignored")},
      {"cabinet_tabulet", tabulet_args("other", core.address(), "list")},
  });
  EXPECT_EQ(failure_of(first[0]), "");
  EXPECT_EQ(first[0]["value"]["meta"]["enabled"], true);
  EXPECT_EQ(first[0]["value"]["data"][1]["name"], "team notes");
  EXPECT_EQ(failure_of(first[1]), "");
  EXPECT_EQ(first[1]["value"]["data"]["stale"], true);
  EXPECT_EQ(failure_of(first[2]), "");
  EXPECT_EQ(first[2]["value"]["data"]["building"], true);
  EXPECT_EQ(failure_of(first[3]), "");
  // The other id has no entry, so its list goes out without a token and the core refuses it.
  EXPECT_EQ(failure_of(first[4]), "Authentication required or credentials rejected.");

  // Keyed by method, target and token (- when absent); the list with an ignored name shares the
  // plain list's key, so five calls give four keys.
  std::map<std::string, Value> by_target;
  for (const Value& request : core.requests()) {
    by_target[request["method"].get<std::string>() + " " + request["target"].get<std::string>() +
              " " + request["headers"].value("x-palvane-client-token", "-")] = request;
  }
  EXPECT_EQ(by_target.size(), 4u);
  EXPECT_TRUE(by_target.contains("GET /tabulet share-token"));
  EXPECT_TRUE(by_target.contains("GET /tabulet -"));
  EXPECT_TRUE(by_target.contains("GET /tabulet/team%20notes/schema share-token"));
  ASSERT_TRUE(by_target.contains("POST /tabulet/invoices/index share-token"));
  const Value& rebuild = by_target["POST /tabulet/invoices/index share-token"];
  // A rebuild is a POST to /tabulet/<name>/index with a JSON body whose wait is false.
  EXPECT_EQ(rebuild["body"], R"({"wait":false})");
  EXPECT_EQ(rebuild["headers"]["content-type"], "application/json");

  // The rebuild goes on after its reply; a second one is refused while it runs.
  const auto second = invoke_all({
      {"cabinet_tabulet", tabulet_args("cab", core.address(), "list")},
      {"cabinet_tabulet", tabulet_args("cab", core.address(), "rebuild", "invoices")},
  });
  EXPECT_EQ(second[0]["value"]["data"][0]["building"], true);
  // While the first rebuild runs the core answers 409, which comes back as a sentence naming the
  // status.
  EXPECT_EQ(failure_of(second[1]), "The cabinet returned HTTP 409.");
}

TEST_F(Tabulets, NamesThatWouldLeaveTheirSegmentStayInIt) {
  FakeCore core;
  struct Case {
    Value name;
    std::string action;
    std::string target;
  };
  // "." and ".." drop their segment, so those calls land on /tabulet/schema and /tabulet/index;
  // names with / or ? stay inside one segment.
  const std::vector<Case> cases = {
      {"a/b", "schema", "GET /tabulet/a%2Fb/schema"},
      {"100%", "schema", "GET /tabulet/100%25/schema"},
      {"..", "schema", "GET /tabulet/schema"},
      {".", "rebuild", "POST /tabulet/index"},
      {"../../health", "schema", "GET /tabulet/..%2F..%2Fhealth/schema"},
      {"x?y", "rebuild", "POST /tabulet/x%3Fy/index"},
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"cabinet_tabulet", tabulet_args("cab", core.address(), c.action, c.name)});
  }
  const auto answers = invoke_all(calls);
  std::set<std::string> targets;
  for (const Value& request : core.requests()) {
    targets.insert(request["method"].get<std::string>() + " " +
                   request["target"].get<std::string>());
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name.dump());
    EXPECT_TRUE(targets.contains(cases[i].target));
    // None of these is a Tabulet of the fake Core.
    EXPECT_EQ(failure_of(answers[i]),
              "This service does not expose this feature at the supplied API address.");
  }
  // Every call made a request, each to a different target.
  EXPECT_EQ(targets.size(), cases.size());
}

// A bad address beats a bad action, a bad id beats an unknown action, and an unreadable entry
// beats an unknown action. With a readable entry the action is checked, then the Tabulet name, and
// only then is the credential applied. That is why list fails on the capitalised mode while schema
// and rebuild stop at the missing name.
TEST_F(Tabulets, ChooseATabuletComesOnlyAfterTheAddressCredentialAndClient) {
  FakeCore core;
  plant_secret(entry_user("unreadable", core.address()), "not json");
  // Readable, but refused only when it is applied, after the action was looked at.
  plant_secret(entry_user("capital", core.address()), R"(["Bearer",null,"tok"])");
  const std::string address_sentence = "Enter a valid cabinet API address.";
  const std::string unreadable = "Saved credentials could not be read. Reconnect this cabinet.";
  const std::string supply = "Supply a token or password for the selected authentication method.";
  struct Case {
    std::string id;
    std::string endpoint;
    std::string action;
    std::string sentence;
  };
  // Actions match exactly: "Schema" is unknown, and so is "index", which is only the route suffix
  // rebuild uses.
  const std::vector<Case> cases = {
      {"cab", "127.0.0.1:7437", "schema", address_sentence},
      {"cab", "", "Rebuild", address_sentence},
      {"", core.address(), "schema", "Invalid cabinet identifier."},
      {std::string(101, 'i'), core.address(), "nothing", "Invalid cabinet identifier."},
      {"unreadable", core.address(), "rebuild", unreadable},
      {"unreadable", core.address(), "nothing", unreadable},
      {"capital", core.address(), "schema", choose},
      {"capital", core.address(), "rebuild", choose},
      {"capital", core.address(), "Schema", "Unknown Tabulet action."},
      {"capital", core.address(), "list", supply},
      {"cab", core.address(), "schema", choose},
      {"cab", core.address(), "index", "Unknown Tabulet action."},
  };
  std::vector<Call> calls;
  for (const Case& c : cases) {
    calls.push_back({"cabinet_tabulet", tabulet_args(c.id, c.endpoint, c.action)});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id + " " + cases[i].action);
    EXPECT_EQ(answers[i].value("error", ""), cases[i].sentence);
  }
  // None of these calls reached the core.
  EXPECT_TRUE(core.requests().empty());
}

} // namespace
} // namespace palvane::cabinets
