#include "desktop/automation.h"

#include <future>
#include <gtest/gtest.h>

namespace palvane::desktop {
namespace {

class RecordingApp final : public shell::AppHandle {
public:
  void emit(std::string_view event, const json::Value& payload) override {
    events.push_back(std::string(event) + " " + json::to_compact_text(payload));
  }
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
  std::vector<std::string> events;
};

TEST(Automation, IsOffUnlessAskedFor) {
  const struct {
    std::vector<std::string> arguments;
    bool automation;
    std::optional<std::string> foreign_origin;
  } cases[] = {
      {{}, false, std::nullopt},
      {{"--automation"}, true, std::nullopt},
      {{"--automation=1", "automation", "--Automation"}, false, std::nullopt},
      {{"--automation-foreign-origin=http://127.0.0.1:4100", "--automation"},
       true,
       "http://127.0.0.1:4100"},
      {{"--automation-foreign-origin=http://127.0.0.1:4100"}, false, "http://127.0.0.1:4100"},
  };
  for (const auto& c : cases) {
    const ShellOptions options = read_shell_options(c.arguments);
    EXPECT_EQ(options.automation, c.automation) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options.automation_foreign_origin, c.foreign_origin);
  }

  // The foreign origin counts only with automation on.
  const ShellOptions foreign_only =
      read_shell_options({"--automation-foreign-origin=http://a.test"});
  EXPECT_FALSE(automation_allows_navigation(foreign_only, "http://a.test/page"));
  const ShellOptions both =
      read_shell_options({"--automation", "--automation-foreign-origin=http://a.test"});
  EXPECT_TRUE(automation_allows_navigation(both, "http://a.test/page"));
  EXPECT_FALSE(automation_allows_navigation(both, "http://b.test/page"));
}

// Calls the bridge and waits for its one answer.
shell::CommandResult call(shell::Bridge& bridge, shell::AppHandle& app, const json::Value& args) {
  std::promise<shell::CommandResult> answered;
  bridge.call({app}, "automation|emit", args,
              [&](shell::CommandResult result) { answered.set_value(std::move(result)); });
  return answered.get_future().get();
}

TEST(Automation, EmitSendsTheEventOnlyWithAutomation) {
  RecordingApp app;
  const json::Value args = {{"event", "open-console"}, {"payload", {{"n", 1}}}};
  shell::TaskRuntime runtime;
  shell::Bridge without(runtime, {});
  add_automation_commands(read_shell_options({}), without);
  EXPECT_EQ(call(without, app, args), shell::CommandResult(std::unexpected(
                                          std::string("Command automation|emit not found"))));
  EXPECT_TRUE(app.events.empty());

  shell::Bridge with(runtime, {});
  add_automation_commands(read_shell_options({"--automation"}), with);
  EXPECT_EQ(call(with, app, args), json::Value(nullptr));
  EXPECT_EQ(call(with, app, {{"event", "bare"}}), json::Value(nullptr));
  EXPECT_EQ(app.events, (std::vector<std::string>{"open-console {\"n\":1}", "bare null"}));
  EXPECT_EQ(call(with, app, {{"payload", 1}}),
            shell::CommandResult(std::unexpected(
                std::string("invalid args `event` for command `automation|emit`: command "
                            "automation|emit missing required key event"))));
}

} // namespace
} // namespace palvane::desktop
