/*
 * Tests the pieces the desktop shell uses to take calls from its page. These are call keys, origin
 * comparison, accepting or refusing a bridge message, and the page's event listeners. It also
 * tests a Bridge that dispatches commands from its tables, and the reply envelope sent back. A
 * RecordingApp stands in for the application, so tests can check which events commands emit. The
 * Bridge fixture builds its bridge over two command tables and waits for exactly one answer per
 * call.
 */
#include "shell/bridge.h"
#include "shell/call_key.h"
#include "shell/event_listeners.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace palvane::shell {
namespace {

// The panel's own origin, which every message test checks senders against.
constexpr std::string_view kOrigin = "palvane://localhost";

// Each key must be 64 lowercase hex characters, and 32 draws must give 32 different keys.
TEST(CallKey, IsFresh256BitHexEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 32; ++i) {
    auto key = new_call_key();
    ASSERT_TRUE(key.has_value());
    ASSERT_EQ(key->size(), 64u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
    keys.insert(*key);
  }
  EXPECT_EQ(keys.size(), 32u);
}

// The scheme compares without case, while the host and port must match exactly. An explicit port
// unlike the origin's fails. Path, query and fragment are ignored, and an empty host, another
// scheme or an unparseable string is never the same origin.
TEST(SameOrigin, ComparesSchemeHostAndPort) {
  const struct {
    std::string_view uri;
    bool same;
  } cases[] = {
      {"palvane://localhost/index.html", true},
      {"palvane://localhost/assets/x.js?y#z", true},
      {"palvane://localhost", true},
      {"PALVANE://localhost/", true},
      {"palvane://localhost:8080/index.html", false},
      {"palvane://other/index.html", false},
      {"palvane:///index.html", false},
      {"http://localhost/index.html", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"data:text/html,<p>x", false},
      {"", false},
      {"not a url", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(c.uri, kOrigin), c.same) << c.uri;
  }
  EXPECT_TRUE(same_origin("http://127.0.0.1:4100/page", "http://127.0.0.1:4100"));
  EXPECT_FALSE(same_origin("http://127.0.0.1:4101/page", "http://127.0.0.1:4100"));
}

class BridgeMessage : public ::testing::Test {
protected:
  std::string message(const json::Value& body) { return json::to_compact_text(body); }

  // A fresh key per test. value() throws if no key could be made, failing the fixture at once.
  std::string key_ = new_call_key().value();
};

TEST_F(BridgeMessage, TakesACallWithTheKeyFromTheOwnPage) {
  json::Value body = {{"key", key_}, {"cmd", "palvane_health"}, {"args", {{"endpoint", "x"}}}};
  // A message is accepted only when it comes from the own origin, carries the exact key and names
  // a command.
  auto call = accept_bridge_message(message(body), "palvane://localhost/index.html", kOrigin, key_);
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(call->command, "palvane_health");
  EXPECT_EQ(call->args, json::Value({{"endpoint", "x"}}));

  // Without args, the call gets an empty object rather than null.
  body.erase("args");
  call = accept_bridge_message(message(body), "palvane://localhost/index.html", kOrigin, key_);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->args, json::Value::object());
}

// The refusals show the order of checks. The sender's origin comes first, so the right key from
// another page is still an origin refusal. The key comes second, and malformed JSON or a
// non-object also fail there. The command comes last.
TEST_F(BridgeMessage, RefusesOtherPagesWrongKeysAndCallsWithoutACommand) {
  const std::string origin_refusal = "Call refused: the page is not the panel's own.";
  const std::string key_refusal = "Call refused: the call key is wrong.";
  std::string other_key = key_;
  // Changes only the last hex digit, so the key differs in one place and keeps its length.
  other_key.back() = other_key.back() == '0' ? '1' : '0';
  const struct {
    std::string name;
    std::string message;
    std::string sender;
    std::string refusal;
  } cases[] = {
      {"other origin, right key", message({{"key", key_}, {"cmd", "x"}}), "http://127.0.0.1:4100/",
       origin_refusal},
      {"no page", message({{"key", key_}, {"cmd", "x"}}), "", origin_refusal},
      {"other key", message({{"key", other_key}, {"cmd", "x"}}), "palvane://localhost/index.html",
       key_refusal},
      {"key prefix", message({{"key", key_.substr(0, 63)}, {"cmd", "x"}}),
       "palvane://localhost/index.html", key_refusal},
      {"no key", message({{"cmd", "x"}}), "palvane://localhost/index.html", key_refusal},
      {"key not text", message({{"key", 1}, {"cmd", "x"}}), "palvane://localhost/index.html",
       key_refusal},
      {"not JSON", "{", "palvane://localhost/index.html", key_refusal},
      {"not an object", message(json::Value::array({key_})), "palvane://localhost/index.html",
       key_refusal},
      {"no command", message({{"key", key_}}), "palvane://localhost/index.html",
       "Call refused: the call names no command."},
      {"command not text", message({{"key", key_}, {"cmd", 3}}), "palvane://localhost/index.html",
       "Call refused: the call names no command."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto call = accept_bridge_message(c.message, c.sender, kOrigin, key_);
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), c.refusal);
  }
}

// Each listen gets its own id. Unlisten needs both the id and the event it was given for, and
// answers null. The event keeps a listener until its last subscription ends.
TEST(EventListeners, ListenGivesIdsAndUnlistenEndsOnlyThatSubscription) {
  EventListeners listeners;
  const json::Value target = {{"kind", "Any"}};
  const auto first = listeners.handle(
      "plugin:event|listen", {{"event", "open-console"}, {"target", target}, {"handler", 1}});
  const auto second = listeners.handle(
      "plugin:event|listen", {{"event", "open-console"}, {"target", target}, {"handler", 2}});
  // The outer optional is empty when the name is not an event command. The inner result holds the
  // id or an error sentence.
  ASSERT_TRUE(first && first->has_value() && second && second->has_value());
  EXPECT_NE(**first, **second);
  EXPECT_TRUE(listeners.has_listener("open-console"));
  EXPECT_FALSE(listeners.has_listener("core-install"));

  // An id given with another event name ends nothing.
  auto ended =
      listeners.handle("plugin:event|unlisten", {{"event", "core-install"}, {"eventId", **first}});
  ASSERT_TRUE(ended && ended->has_value());
  for (const auto& id : {**first, **second}) {
    EXPECT_TRUE(listeners.has_listener("open-console"));
    ended = listeners.handle("plugin:event|unlisten", {{"event", "open-console"}, {"eventId", id}});
    ASSERT_TRUE(ended && ended->has_value());
    EXPECT_TRUE((*ended)->is_null());
  }
  EXPECT_FALSE(listeners.has_listener("open-console"));
  // Ending it again is no error.
  ended =
      listeners.handle("plugin:event|unlisten", {{"event", "open-console"}, {"eventId", **first}});
  ASSERT_TRUE(ended && ended->has_value());
}

// Names it does not own, including emit and a differently cased listen, get no answer at all, so a
// caller can look elsewhere. Bad arguments get an error naming the argument and the command.
TEST(EventListeners, OtherNamesAreNotItsAndBadArgumentsAreRefused) {
  EventListeners listeners;
  EXPECT_FALSE(listeners.handle("plugin:event|emit", json::Value::object()));
  EXPECT_FALSE(listeners.handle("Plugin:event|listen", json::Value::object()));

  const struct {
    std::string command;
    json::Value args;
    std::string error;
  } cases[] = {
      {"plugin:event|listen",
       {{"handler", 1}},
       "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen "
       "missing required key event"},
      {"plugin:event|listen",
       {{"event", "open-console"}},
       "invalid args `handler` for command `plugin:event|listen`: command plugin:event|listen "
       "missing required key handler"},
      {"plugin:event|listen",
       {{"event", "open-console"}, {"handler", -1}},
       "invalid args `handler` for command `plugin:event|listen`: invalid type: -1, expected a "
       "non-negative integer"},
      {"plugin:event|listen",
       {{"event", "open console"}, {"handler", 1}},
       "invalid args `event` for command `plugin:event|listen`: Event name must include only "
       "alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"plugin:event|unlisten",
       {{"event", "open-console"}, {"eventId", "1"}},
       "invalid args `eventId` for command `plugin:event|unlisten`: invalid type: \"1\", "
       "expected a non-negative integer"},
  };
  for (const auto& c : cases) {
    const auto answer = listeners.handle(c.command, c.args);
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->has_value());
    EXPECT_EQ(answer->error(), c.error);
  }
  // A refused listen leaves nothing registered.
  EXPECT_FALSE(listeners.has_listener("open console"));
}

// Records every emitted event, with its payload as compact text. The mutex is there because task
// commands can emit from a thread other than the test's.
class RecordingApp final : public AppHandle {
public:
  void emit(std::string_view event, const json::Value& payload) override {
    std::lock_guard lock(mutex_);
    events.emplace_back(event, json::to_compact_text(payload));
  }
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
  std::vector<std::pair<std::string, std::string>> events;

private:
  std::mutex mutex_;
};

// A bridge over two small tables, as the desktop shell builds one: the program's commands, then
// commands that only some runs have.
class BridgeTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so both tables and the runtime exist before bridge_.
  // Tables added later come after commands_, so its quiet (42) shadows the later one (0).
  BridgeTest() : bridge_(runtime_, commands_) { bridge_.add_commands(later_); }

  // Calls and waits for the one answer; a second answer fails the test.
  CommandResult call(std::string name, json::Value args) {
    // The promise and the counter are shared with the callback, so they outlive this call if the
    // bridge answers late. The counter turns a second answer into a test failure instead of a
    // second set_value, which would throw.
    auto answered = std::make_shared<std::promise<CommandResult>>();
    auto count = std::make_shared<std::atomic<int>>(0);
    auto answer = answered->get_future();
    bridge_.call({app_}, std::move(name), std::move(args), [answered, count](CommandResult r) {
      if (++*count == 1) {
        answered->set_value(std::move(r));
      } else {
        ADD_FAILURE() << "answered twice";
      }
    });
    // Blocks until the bridge has answered, whichever thread runs the command.
    return answer.get();
  }

  // Returns the new id as its JSON text, or the error sentence, so tests can compare either as a
  // string.
  std::string listen(const std::string& event) {
    const auto id = call("plugin:event|listen", {{"event", event}, {"handler", 7}});
    return id ? id->dump() : id.error();
  }

  // greet runs as a task, takes one text argument and emits an event; quiet runs on the main
  // thread; refuse always answers with an error.
  const std::vector<Command> commands_ = {
      make_command("greet", RunsOn::task, std::tuple{arg::text("name")},
                   [](const CommandContext& context, const std::string& name) -> CommandResult {
                     context.app.emit("greeted", name);
                     return json::Value("hello " + name);
                   }),
      make_command("quiet", RunsOn::main_thread, std::tuple{},
                   [](const CommandContext&) -> CommandResult { return json::Value(42); }),
      make_command("refuse", RunsOn::task, std::tuple{},
                   [](const CommandContext&) -> CommandResult {
                     return std::unexpected(std::string("No, not now."));
                   }),
  };
  // Its quiet is never reached, while late exists only here.
  const std::vector<Command> later_ = {
      make_command("quiet", RunsOn::main_thread, std::tuple{},
                   [](const CommandContext&) -> CommandResult { return json::Value(0); }),
      make_command("late", RunsOn::main_thread, std::tuple{},
                   [](const CommandContext&) -> CommandResult { return json::Value("late"); }),
  };
  RecordingApp app_;
  TaskRuntime runtime_;
  Bridge bridge_;
};

// Lookup is case-sensitive, so Greet is not found. Argument type errors name the argument and the
// command. plugin:event|emit is not served by the bridge, so it is reported as not found.
TEST_F(BridgeTest, AnswersFromTheFirstTableThatHasTheName) {
  const struct {
    std::string name;
    json::Value args;
    CommandResult answer;
  } cases[] = {
      {"greet", {{"name", "Ada"}}, json::Value("hello Ada")},
      {"quiet", json::Value::object(), json::Value(42)},
      {"late", json::Value::object(), json::Value("late")},
      {"refuse", json::Value::object(), std::unexpected(std::string("No, not now."))},
      {"greet",
       {{"name", 3}},
       std::unexpected(std::string("invalid args `name` for command `greet`: invalid type: integer "
                                   "`3`, expected a string"))},
      {"Greet", json::Value::object(), std::unexpected(std::string("Command Greet not found"))},
      {"plugin:event|emit", json::Value::object(),
       std::unexpected(std::string("Command plugin:event|emit not found"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.name, c.args), c.answer);
  }
  // Events go to the application, whether or not the page listens; a command without events
  // sends none.
  EXPECT_EQ(app_.events,
            (std::vector<std::pair<std::string, std::string>>{{"greeted", "\"Ada\""}}));
}

// Listen and unlisten calls made through the bridge reach its listeners, and has_listener on the
// bridge reflects them.
TEST_F(BridgeTest, KeepsTheListenersOfThePage) {
  EXPECT_FALSE(bridge_.has_listener("greeted"));
  const std::string first = listen("greeted");
  const std::string second = listen("greeted");
  EXPECT_NE(first, second);
  EXPECT_TRUE(bridge_.has_listener("greeted"));
  EXPECT_FALSE(bridge_.has_listener("other"));

  // The ids come back as JSON text, so stoi turns them back into numbers for unlisten.
  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "greeted"}, {"eventId", std::stoi(first)}}),
            json::Value(nullptr));
  EXPECT_TRUE(bridge_.has_listener("greeted"));
  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "greeted"}, {"eventId", std::stoi(second)}}),
            json::Value(nullptr));
  EXPECT_FALSE(bridge_.has_listener("greeted"));
  EXPECT_EQ(listen("not an event name"),
            "invalid args `event` for command `plugin:event|listen`: Event name must include only "
            "alphanumeric characters, `-`, `/`, `:` and `_`.");
}

// A value, even null, goes under value with ok true. An error goes under error with ok false, and
// its quotes are escaped as JSON text.
TEST(ReplyEnvelope, CarriesTheValueOrTheSentence) {
  EXPECT_EQ(json::to_compact_text(reply_envelope(json::Value({{"a", 1}}))),
            R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(json::to_compact_text(reply_envelope(json::Value(nullptr))),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(json::to_compact_text(reply_envelope(std::unexpected(std::string("Line \"one\".")))),
            R"({"ok":false,"error":"Line \"one\"."})");
}

} // namespace
} // namespace palvane::shell
