#include "shell/command_table.h"
#include "shell/dispatch.h"
#include "shell/panel.h"

#include <future>
#include <gtest/gtest.h>

namespace palvane::shell {
namespace {

// A window that records what was asked of it; hiding fails when told to.
class RecordingWindow final : public platform::ShellWindow {
public:
  std::string_view label() const override { return "main"; }
  std::expected<bool, std::string> is_visible() override { return visible; }
  std::expected<void, std::string> show() override {
    visible = true;
    calls.push_back("show");
    return {};
  }
  std::expected<void, std::string> set_focus() override {
    calls.push_back("focus");
    return {};
  }
  std::expected<void, std::string> hide() override {
    calls.push_back("hide");
    if (hide_error) {
      return std::unexpected(*hide_error);
    }
    visible = false;
    return {};
  }

  bool visible = false;
  std::optional<std::string> hide_error;
  std::vector<std::string> calls;
};

class OneWindowApp final : public platform::DesktopApp {
public:
  void emit(std::string_view, const json::Value&) override {}
  platform::ShellWindow* find_window(std::string_view label) override {
    return window != nullptr && label == window->label() ? window : nullptr;
  }
  void exit(int) override {}

  RecordingWindow* window = nullptr;
};

TEST(Panel, ASecondStartAndTheSetupShowAndFocusThePanel) {
  RecordingWindow window;
  OneWindowApp app;
  app.window = &window;
  on_second_instance(app, {{"--anything"}, "/elsewhere"});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "focus"}));
  ASSERT_TRUE(setup_panel(app).has_value());
  EXPECT_EQ(window.calls.size(), 4u);

  OneWindowApp empty;
  on_second_instance(empty, {{}, "/"});
  EXPECT_TRUE(setup_panel(empty).has_value());
}

TEST(Panel, AClosingPanelIsHiddenInsteadAndOtherEventsChangeNothing) {
  RecordingWindow window;
  window.visible = true;
  platform::WindowEvent focus{platform::WindowEventKind::focused};
  on_panel_window_event(window, focus);
  EXPECT_TRUE(window.calls.empty());

  platform::WindowEvent close{platform::WindowEventKind::close_requested};
  on_panel_window_event(window, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_FALSE(window.visible);

  // Hiding that fails still keeps the window.
  window.hide_error = "no";
  platform::WindowEvent again{platform::WindowEventKind::close_requested};
  on_panel_window_event(window, again);
  EXPECT_TRUE(again.close_prevented);
}

TEST(HidePanel, HidesTheCallingWindowOrSaysWhyNot) {
  OneWindowApp app;
  TaskRuntime runtime;
  const auto call = [&](Window* window) {
    std::promise<CommandResult> answered;
    EXPECT_TRUE(dispatch_command(command_table(), runtime, {app, window},
                                 {"hide_panel", json::Value::object(), [&](CommandResult r) {
                                    answered.set_value(r);
                                  }}));
    return answered.get_future().get();
  };

  RecordingWindow window;
  window.visible = true;
  for (int i = 0; i < 2; ++i) { // hidden already the second time: still null
    const auto result = call(&window);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->is_null());
    EXPECT_FALSE(window.visible);
  }

  window.hide_error = "the window system said no";
  auto result = call(&window);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "the window system said no");

  result = call(nullptr);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "There is no calling window to hide.");
}

} // namespace
} // namespace palvane::shell
