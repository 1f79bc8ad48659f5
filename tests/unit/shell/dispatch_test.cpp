#include "shell/dispatch.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace palvane::shell {
namespace {

using namespace std::chrono_literals;

class SilentApp final : public AppHandle {
public:
  void emit(std::string_view, const json::Value&) override {}
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
};

// Dispatches and waits for the one answer; counts answers to catch a second one.
class DispatchTest : public ::testing::Test {
protected:
  std::optional<CommandResult> call(std::span<const Command> table, std::string name,
                                    json::Value args) {
    std::promise<CommandResult> answered;
    auto answer = answered.get_future();
    const bool handled = dispatch_command(
        table, runtime_, {app_}, {std::move(name), std::move(args), [&](CommandResult result) {
                                    ++answers_;
                                    answered.set_value(std::move(result));
                                  }});
    if (!handled) {
      return std::nullopt;
    }
    return answer.get();
  }

  SilentApp app_;
  TaskRuntime runtime_;
  std::atomic<int> answers_ = 0;
};

std::vector<Command> echo_table(std::atomic<int>& bodies_run) {
  const auto echo = [&bodies_run](const CommandContext&, const std::string& endpoint,
                                  const std::optional<std::string>& device, bool keep,
                                  std::uint8_t minutes) -> CommandResult {
    ++bodies_run;
    json::Value out = json::Value::object();
    out["endpoint"] = endpoint;
    out["device"] = device ? json::Value(*device) : json::Value(nullptr);
    out["keep"] = keep;
    out["minutes"] = minutes;
    return out;
  };
  const auto specs = std::tuple{arg::text("endpoint"), arg::optional_text("device"),
                                arg::yes_no("keep"), arg::unsigned_8("minutes")};
  return {make_command("echo_sync", RunsOn::main_thread, specs, echo),
          make_command("echo_async", RunsOn::task, specs, echo)};
}

TEST_F(DispatchTest, NamesMatchByExactBytes) {
  std::atomic<int> bodies = 0;
  const auto table = echo_table(bodies);
  for (const char* name : {"Echo_sync", "echo_sync ", " echo_async", "ECHO_ASYNC", ""}) {
    EXPECT_FALSE(call(table, name, json::Value::object())) << name;
  }
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(answers_, 0);
  EXPECT_EQ(command_not_found("Echo_sync "), "Command Echo_sync  not found");
}

TEST_F(DispatchTest, ReadsArgumentsInTableOrderWithTheShellsTexts) {
  std::atomic<int> bodies = 0;
  const auto table = echo_table(bodies);
  const std::string prefix = "invalid args ";
  struct Case {
    const char* args;
    std::string error; // empty: accepted
  };
  const std::vector<Case> cases = {
      {R"({})", "invalid args `endpoint` for command `{c}`: command {c} missing required key "
                "endpoint"},
      {R"({"endpoint":5,"keep":"x"})",
       "invalid args `endpoint` for command `{c}`: invalid type: integer `5`, expected a string"},
      {R"({"endpoint":null})",
       "invalid args `endpoint` for command `{c}`: invalid type: null, expected a string"},
      {R"({"endpoint":"e","device":3})", "invalid args `device` for command `{c}`: invalid type: "
                                         "integer `3`, expected a string or null"},
      {R"({"endpoint":"e"})",
       "invalid args `keep` for command `{c}`: command {c} missing required key keep"},
      {R"({"endpoint":"e","keep":1,"minutes":3})",
       "invalid args `keep` for command `{c}`: invalid type: integer `1`, expected a boolean"},
      {R"({"endpoint":"e","keep":true,"minutes":300})",
       "invalid args `minutes` for command `{c}`: invalid value: integer `300`, expected an "
       "integer from 0 to 255"},
      {R"({"endpoint":"e","keep":true,"minutes":-1})",
       "invalid args `minutes` for command `{c}`: invalid value: integer `-1`, expected an "
       "integer from 0 to 255"},
      {R"({"endpoint":"e","keep":true,"minutes":1.5})",
       "invalid args `minutes` for command `{c}`: invalid type: floating point `1.5`, expected "
       "an integer from 0 to 255"},
      {R"({"endpoint":"e","keep":true,"minutes":"3"})",
       "invalid args `minutes` for command `{c}`: invalid type: string \"3\", expected an "
       "integer from 0 to 255"},
      {R"({"endpoint":"e","keep":false,"minutes":0,"extra":[1]})", ""},
      {R"({"endpoint":"e","device":null,"keep":true,"minutes":255})", ""},
  };
  for (const char* name : {"echo_sync", "echo_async"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.args);
      const int bodies_before = bodies;
      auto result = call(table, name, *json::parse_strict(c.args));
      ASSERT_TRUE(result);
      if (c.error.empty()) {
        EXPECT_TRUE(result->has_value());
        EXPECT_EQ(bodies, bodies_before + 1);
        continue;
      }
      std::string expected = c.error;
      for (std::size_t at; (at = expected.find("{c}")) != std::string::npos;) {
        expected.replace(at, 3, name);
      }
      ASSERT_FALSE(result->has_value());
      EXPECT_EQ(result->error(), expected);
      EXPECT_EQ(bodies, bodies_before);
    }
  }
}

TEST_F(DispatchTest, AnswersKeepMemberOrder) {
  std::atomic<int> bodies = 0;
  auto result = call(echo_table(bodies), "echo_async",
                     *json::parse_strict(R"({"minutes":9,"keep":true,"endpoint":"e"})"));
  ASSERT_TRUE(result && result->has_value());
  EXPECT_EQ(json::to_compact_text(**result),
            R"({"endpoint":"e","device":null,"keep":true,"minutes":9})");
}

TEST_F(DispatchTest, SyncRunsOnTheCallingThreadAndAsyncOnAWorker) {
  std::thread::id ran_on;
  const auto where = [&ran_on](const CommandContext&) -> CommandResult {
    ran_on = std::this_thread::get_id();
    return nullptr;
  };
  const std::vector<Command> table = {
      make_command("sync", RunsOn::main_thread, std::tuple{}, where),
      make_command("async", RunsOn::task, std::tuple{}, where)};
  ASSERT_TRUE(call(table, "sync", json::Value::object()));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  ASSERT_TRUE(call(table, "async", json::Value::object()));
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST_F(DispatchTest, AsyncCallsRunAtTheSameTime) {
  // Each call waits until all have started: only calls that really run at once all finish.
  constexpr int calls = 6;
  std::latch all_started(calls);
  const std::vector<Command> table = {make_command(
      "wait_for_all", RunsOn::task, std::tuple{}, [&](const CommandContext&) -> CommandResult {
        all_started.count_down();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!all_started.try_wait()) {
          if (std::chrono::steady_clock::now() > deadline) {
            return std::unexpected("the others never started");
          }
          std::this_thread::sleep_for(1ms);
        }
        return true;
      })};
  std::vector<std::future<CommandResult>> answers;
  std::vector<std::promise<CommandResult>> promises(calls);
  for (auto& promise : promises) {
    answers.push_back(promise.get_future());
    ASSERT_TRUE(
        dispatch_command(table, runtime_, {app_},
                         {"wait_for_all", json::Value::object(), [&promise](CommandResult r) {
                            promise.set_value(std::move(r));
                          }}));
  }
  for (auto& answer : answers) {
    auto result = answer.get();
    EXPECT_TRUE(result.has_value()) << result.error();
  }
}

} // namespace
} // namespace palvane::shell
