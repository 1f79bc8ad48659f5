// Saved credentials as the commands see them: the entry's key, its limits, unreadable entries
// and forgetting, with the entries read back through secret-tool.
#include "cabinet_calls.h"
#include "platform/process.h"
#include "support/fake_core.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace palvane::cabinets {
namespace {

using namespace calls;
using palvane::testing::FakeCore;
using palvane::testing::plant_secret;
using palvane::testing::stored_entry_count;
using palvane::testing::stored_secret;

// The sentence all three commands give for an id outside 1 to 100 bytes.
constexpr const char* invalid_id = "Invalid cabinet identifier.";
// The sentence for an entry that exists but cannot be read as a credential, as opposed to one that
// is missing.
constexpr const char* unreadable = "Saved credentials could not be read. Reconnect this cabinet.";

// Concatenates piece that many times; repeated(euro, 33) is 99 bytes, the euro sign being three
// bytes in UTF-8.
std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

using SavedCredentials = CabinetCommands;

// The limit counts bytes, not characters: 33 euro signs (99 bytes) pass but 34 (102 bytes) fail,
// though both are under 100 characters.
TEST_F(SavedCredentials, IdsMustBeOneToOneHundredBytes) {
  FakeCore core;
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    std::string id;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", false},
      {std::string(101, 'i'), false},
      {repeated(euro, 34), false}, // 34 characters, 102 bytes
      {std::string(100, 'i'), true},
      {repeated(euro, 33), true},
      {" padded ", true}, // used unchanged, blanks and all
  };
  // Three calls per case in a fixed order, so case i's answers sit at 3i, 3i+1 and 3i+2.
  std::vector<Call> calls;
  for (const Case& c : cases) {
    // An invalid id is refused before the (also invalid) address is looked at.
    const std::string address = c.valid ? core.address() : "not an address";
    calls.push_back({"forget_cabinet", snapshot_args(c.id, address)});
    calls.push_back({"cabinet_snapshot", snapshot_args(c.id, address)});
    calls.push_back({"connect_cabinet", connect_args(c.id, address, nullptr, true)});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const Value& forget = answers[3 * i];
    const Value& snapshot = answers[3 * i + 1];
    const Value& connect = answers[3 * i + 2];
    // For a valid id, forget succeeds with a null value even with nothing saved. Connect with a
    // null credential and the last flag set fails, as nothing is saved for these ids.
    if (cases[i].valid) {
      EXPECT_TRUE(forget["ok"].get<bool>());
      EXPECT_EQ(forget["value"], nullptr);
      EXPECT_EQ(failure_of(snapshot), "");
      EXPECT_EQ(failure_of(connect),
                "The saved credential is missing. Enter it again to reconnect.");
    } else {
      for (const Value* answer : {&forget, &snapshot, &connect}) {
        EXPECT_FALSE((*answer)["ok"].get<bool>());
        EXPECT_EQ(failure_of(*answer), invalid_id);
      }
    }
  }
  // Only the valid ids' snapshots reached the cabinet.
  EXPECT_EQ(core.requests().size(), 3u);
}

TEST_F(SavedCredentials, OneEntryPerIdAndNormalAddress) {
  FakeCore core(Value{{"auth", {{"required", true}, {"bearer", {"token-a", "token-b"}}}}});
  const std::string normal = core.address(); // http://127.0.0.1:<port>
  const std::string port = normal.substr(normal.rfind(':') + 1);
  // Uppercase scheme, blanks around it and extra slashes; the checks below read the entry back
  // under the normal address.
  const std::string shouting = "  HTTP://127.0.0.1:" + port + "///  ";
  const std::string short_ipv4 = "http://127.1:" + port + "/";

  // Saved under one spelling, found under two others, and forgotten under a third.
  auto answer =
      invoke_one("connect_cabinet",
                 connect_args("a", shouting, credential("bearer", nullptr, "token-a"), false));
  ASSERT_EQ(failure_of(answer), "");
  // The stored text is JSON with mode, username and secret, and username is null for bearer.
  EXPECT_EQ(stored_secret(entry_user("a", normal)),
            R"({"mode":"bearer","username":null,"secret":"token-a"})");
  EXPECT_EQ(stored_entry_count(entry_user("a", normal)), 1);

  // A second id at the same address gets an entry of its own.
  answer = invoke_one("connect_cabinet",
                      connect_args("b", normal, credential("bearer", nullptr, "token-b"), false));
  ASSERT_EQ(failure_of(answer), "");
  EXPECT_EQ(stored_entry_count(entry_user("b", normal)), 1);

  // Cleared so the log holds only the two snapshot requests.
  core.clear_requests();
  const auto snapshots = invoke_all({{"cabinet_snapshot", snapshot_args("a", short_ipv4)},
                                     {"cabinet_snapshot", snapshot_args("b", normal + "/")}});
  for (const Value& snapshot : snapshots) {
    EXPECT_EQ(failure_of(snapshot), "");
  }
  // A set, because parallel requests land in any order. Seeing both tokens shows each id sent its
  // own, and a missing header would add an empty string and fail the match.
  std::set<std::string> sent;
  for (const Value& request : core.requests()) {
    sent.insert(request["headers"].value("authorization", ""));
  }
  EXPECT_EQ(sent, (std::set<std::string>{"Bearer token-a", "Bearer token-b"}));

  // Forgetting under a third spelling removes only a's entry; b's survives.
  answer = invoke_one("forget_cabinet", snapshot_args("a", "http://127.0.0.1:" + port + "/"));
  EXPECT_EQ(answer["value"], nullptr);
  EXPECT_EQ(stored_secret(entry_user("a", normal)), std::nullopt);
  EXPECT_TRUE(stored_secret(entry_user("b", normal)).has_value());
  // Forgetting again, with nothing saved, still succeeds.
  answer = invoke_one("forget_cabinet", snapshot_args("a", normal));
  EXPECT_TRUE(answer["ok"].get<bool>());
  EXPECT_EQ(answer["value"], nullptr);
}

TEST_F(SavedCredentials, AnUnreadableEntryStaysUntilReplacedOrForgotten) {
  FakeCore core(Value{{"auth", {{"bearer", {"new"}}}}});
  // Every text here is refused by the reader: not JSON, no secret, a duplicated key, an array with
  // a fourth element (the three-element array form is read in other tests), a bare string, and
  // empty text.
  const std::vector<std::string> contents = {
      "not json",
      R"({"mode":"basic","username":"ann"})",
      R"({"mode":"basic","mode":"basic","secret":"pw"})",
      R"(["bearer",null,"tok","extra"])",
      R"("bearer")",
      "",
  };
  for (std::size_t i = 0; i < contents.size(); ++i) {
    plant_secret(entry_user("u" + std::to_string(i), core.address()), contents[i]);
  }
  std::vector<Call> calls;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string id = "u" + std::to_string(i);
    calls.push_back({"cabinet_snapshot", snapshot_args(id, core.address())});
    calls.push_back({"connect_cabinet",
                     connect_args(id, core.address(), credential("bearer", nullptr, "t"), true)});
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE(contents[i]);
    // An unreadable entry stops the snapshot too; unlike an id with no entry, it does not go on
    // without a credential.
    EXPECT_FALSE(answers[2 * i]["ok"].get<bool>());
    EXPECT_EQ(failure_of(answers[2 * i]), unreadable);
    EXPECT_EQ(failure_of(answers[2 * i + 1]), unreadable);
    // The failed calls leave the planted text as it was.
    EXPECT_EQ(stored_secret(entry_user("u" + std::to_string(i), core.address())), contents[i]);
  }
  // No request reached the cabinet, since every call failed before connecting.
  EXPECT_TRUE(core.requests().empty());

  // A successful connect replaces it; forgetting removes it.
  auto answer =
      invoke_one("connect_cabinet",
                 connect_args("u0", core.address(), credential("bearer", nullptr, "new"), false));
  EXPECT_EQ(failure_of(answer), "");
  EXPECT_EQ(stored_secret(entry_user("u0", core.address())),
            R"({"mode":"bearer","username":null,"secret":"new"})");
  // This core does not set required, so connecting with no credential and the flag clear succeeds,
  // and u1's unreadable entry is gone afterwards.
  answer = invoke_one("connect_cabinet", connect_args("u1", core.address(), nullptr, false));
  EXPECT_EQ(failure_of(answer), "");
  EXPECT_EQ(stored_secret(entry_user("u1", core.address())), std::nullopt);
  answer = invoke_one("forget_cabinet", snapshot_args("u2", core.address()));
  EXPECT_TRUE(answer["ok"].get<bool>());
  EXPECT_EQ(stored_secret(entry_user("u2", core.address())), std::nullopt);
}

TEST_F(SavedCredentials, TheStoreRefusesWhatWindowsWouldRefuse) {
  // {"mode":"bearer","username":null,"secret":"…"} is 45 bytes around the secret.
  const std::string fits(1280 - 45, 't');
  // One unit over the limit: 45 + 1236 = 1281.
  const std::string too_long(1280 - 45 + 1, 't');
  const std::string astral = "\xF0\x9F\x94\x91";             // two UTF-16 code units
  // 618 four-byte characters are 2472 bytes but only 1236 UTF-16 units; with the 45 wrapper units
  // that is 1281, so the stored text is limited to 1280 UTF-16 units, not bytes.
  const std::string astral_too_long = repeated(astral, 618); // 45 + 1,236 units
  FakeCore core(
      Value{{"auth", {{"required", true}, {"bearer", {fits, too_long, astral_too_long}}}}});

  // The user text may be 513 bytes: id, "|" and the address with a long path.
  const std::string base = core.address() + "/";
  const std::string id(100, 'i');
  // Sized so the user text is exactly 513 bytes: 100 for the id, 1 for "|", base.size() for the
  // address and the rest for the path. For a 23-character base that leaves 389 p's, and deriving
  // it from base keeps the count right for any port.
  const std::string path_513(513 - id.size() - 1 - base.size(), 'p');
  const std::string at_limit = base + path_513;
  const std::string past_limit = at_limit + "p";

  const auto answers = invoke_all({
      {"connect_cabinet",
       connect_args("fits", core.address(), credential("bearer", nullptr, fits), false)},
      {"connect_cabinet",
       connect_args("too-long", core.address(), credential("bearer", nullptr, too_long), false)},
      {"connect_cabinet", connect_args("astral", core.address(),
                                       credential("bearer", nullptr, astral_too_long), false)},
      {"forget_cabinet", snapshot_args(id, at_limit)},
      {"forget_cabinet", snapshot_args(id, past_limit)},
      {"cabinet_snapshot", snapshot_args(id, past_limit)},
  });
  EXPECT_EQ(failure_of(answers[0]), "");
  EXPECT_EQ(stored_secret(entry_user("fits", core.address())),
            R"({"mode":"bearer","username":null,"secret":")" + fits + "\"}");
  // Both over-limit secrets fail to save, and nothing is left behind for too-long.
  for (std::size_t i : {1u, 2u}) {
    EXPECT_FALSE(answers[i]["ok"].get<bool>());
    EXPECT_EQ(failure_of(answers[i]), "Windows Credential Manager could not save the credentials.");
  }
  EXPECT_EQ(stored_secret(entry_user("too-long", core.address())), std::nullopt);
  // At 513 bytes the user text is accepted; at 514 both forget and snapshot report the store
  // unavailable.
  EXPECT_TRUE(answers[3]["ok"].get<bool>());
  EXPECT_EQ(failure_of(answers[4]), "Windows Credential Manager is unavailable.");
  EXPECT_EQ(failure_of(answers[5]), "Windows Credential Manager is unavailable.");
}

// A keyring that is locked (and cannot be unlocked without a desktop prompt) holds the entry all
// the same: reading or removing it fails, it is not reported as missing. This needs a session of
// its own, since a locked keyring stays locked.
TEST(LockedKeyring, IsAFailureNotAnAbsence) {
  // Stores an entry, locks the login collection over D-Bus and exits 90 if that fails, which fails
  // the run. It then runs the invoke program once per call; $1 is the invoke path, since sh -c
  // takes the argument after the script as $0.
  const std::string script = R"(
    printf '{"mode":"bearer","username":null,"secret":"t"}' |
      secret-tool store --label=l service "Palvane Companion" user "a|http://127.0.0.1:9"
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login \
      >/dev/null || exit 90
    # One call at a time: without a desktop, gnome-keyring queues unlock prompts that never end.
    for call in '["cabinet_snapshot",{"id":"a","endpoint":"http://127.0.0.1:9"}]' \
        '["connect_cabinet",{"id":"a","endpoint":"http://127.0.0.1:9","keepCredentials":true}]' \
        '["forget_cabinet",{"id":"a","endpoint":"http://127.0.0.1:9"}]' \
        '["cabinet_snapshot",{"id":"other","endpoint":"http://127.0.0.1:9"}]'; do
      "$1" --parallel "[$call]"
    done
    exit 0)";
  // The shell command line is passed to with-keyring.sh, and the 60-second limit bounds the whole
  // run.
  platform::ChildCommand command;
  command.program = PALVANE_SOURCE_DIR "/tests/support/with-keyring.sh";
  command.arguments = {"sh", "-c", script, "sh", PALVANE_INVOKE_PATH};
  command.time_limit = std::chrono::seconds(60);
  const auto ran = platform::run_child(command);
  // has_value is false when the child could not be run at all; succeeded then needs exit 0, so a
  // failed lock stops the test here with the child's stderr.
  ASSERT_TRUE(ran.has_value()) << ran.error();
  ASSERT_TRUE(ran->succeeded()) << ran->standard_error;
  // One answer per call; at() throws if more than four lines come out.
  std::vector<Value> answers(4);
  std::size_t count = 0;
  std::istringstream lines(ran->standard_output);
  for (std::string line; std::getline(lines, line);) {
    const Value answer = *json::parse_strict(line);
    answers.at(count++) = answer;
  }
  EXPECT_EQ(failure_of(answers[0]),
            "Windows Credential Manager could not read this cabinet's credentials.");
  EXPECT_EQ(failure_of(answers[1]),
            "Windows Credential Manager could not read this cabinet's credentials.");
  EXPECT_EQ(failure_of(answers[2]), "Could not remove the saved credential.");
  // Another connection has no entry there, and its snapshot goes ahead without a credential.
  EXPECT_TRUE(answers[3]["ok"].get<bool>());
}

} // namespace
} // namespace palvane::cabinets
