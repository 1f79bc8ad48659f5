#include "shell/command_table.h"
#include "shell/dispatch.h"
#include "shell/panel.h"
#include "support/fake_desktop.h"

#include <future>
#include <gtest/gtest.h>

namespace palvane::shell {
namespace {

using RecordingWindow = test::FakeWindow;

shell::Monitor monitor(shell::WorkArea area, double scale) {
  return {area, scale};
}

TEST(Panel, ShowingPlacesThePanelOnTheMonitorOfThePointOrElseThePrimaryOne) {
  const auto primary = monitor({0, 0, 1920, 1040}, 1.0);
  const auto left = monitor({-1920, 0, 1920, 1040}, 1.0);
  struct Case {
    const char* what;
    std::optional<shell::ScreenPoint> point;
    test::FakeApp::MonitorAnswer under_point;
    test::FakeApp::MonitorAnswer primary;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"no point: the primary monitor",
       std::nullopt,
       left,
       primary,
       {"size 360x620", "position 1548,408", "show", "focus"}},
      {"a point on the left monitor",
       shell::ScreenPoint{-5, 3},
       left,
       primary,
       {"size 360x620", "position -372,408", "show", "focus"}},
      {"a point on no monitor",
       shell::ScreenPoint{9e9, 0},
       std::nullopt,
       primary,
       {"size 360x620", "position 1548,408", "show", "focus"}},
      {"a failed lookup",
       shell::ScreenPoint{1, 1},
       std::unexpected(std::string("gone")),
       primary,
       {"size 360x620", "position 1548,408", "show", "focus"}},
      {"no monitor at all: shown where it was",
       shell::ScreenPoint{1, 1},
       std::nullopt,
       std::unexpected(std::string("gone")),
       {"show", "focus"}},
  };
  for (const Case& c : cases) {
    RecordingWindow window;
    test::FakeApp app;
    app.window = &window;
    app.under_point = c.under_point;
    app.primary = c.primary;
    show_panel(app, c.point);
    EXPECT_EQ(window.calls, c.calls) << c.what;
    EXPECT_EQ(app.asked_points.size(), c.point ? 1u : 0u) << c.what;
  }
}

TEST(Panel, FailingWindowOperationsDoNotStopTheNextStep) {
  RecordingWindow window;
  window.fail_geometry = window.fail_show = window.fail_focus = true;
  test::FakeApp app;
  app.window = &window;
  app.primary = monitor({0, 0, 300, 600}, 1.0);
  show_panel(app, std::nullopt);
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"size 276x576", "position 12,12", "show", "focus"}));

  test::FakeApp empty;
  empty.primary = app.primary;
  show_panel(empty, shell::ScreenPoint{1, 1});
  EXPECT_EQ(find_main_window(empty), nullptr);
}

TEST(Panel, ASecondStartShowsThePanelOnThePrimaryMonitor) {
  RecordingWindow window;
  test::FakeApp app;
  app.window = &window;
  app.primary = monitor({0, 0, 3840, 2100}, 2.0);
  on_second_instance(app, {{"--anything"}, "/elsewhere"});
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"size 720x1240", "position 3096,836", "show", "focus"}));
  EXPECT_TRUE(app.asked_points.empty());

  test::FakeApp empty;
  on_second_instance(empty, {{}, "/"});
}

TEST(Panel, AClosingOrUnfocusedPanelIsHiddenAndOtherEventsChangeNothing) {
  RecordingWindow window;
  window.visible = true;
  shell::WindowEvent focus{shell::WindowEventKind::focused};
  on_panel_window_event(window, focus);
  EXPECT_TRUE(window.calls.empty());

  shell::WindowEvent close{shell::WindowEventKind::close_requested};
  on_panel_window_event(window, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_FALSE(window.visible);

  window.visible = true;
  shell::WindowEvent lost{shell::WindowEventKind::focus_lost};
  on_panel_window_event(window, lost);
  EXPECT_FALSE(lost.close_prevented);
  EXPECT_FALSE(window.visible);

  // Hiding that fails still keeps the window.
  window.hide_error = "no";
  shell::WindowEvent again{shell::WindowEventKind::close_requested};
  on_panel_window_event(window, again);
  EXPECT_TRUE(again.close_prevented);
  shell::WindowEvent lost_again{shell::WindowEventKind::focus_lost};
  on_panel_window_event(window, lost_again);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"hide", "hide", "hide", "hide"}));
}

TEST(HidePanel, HidesTheCallingWindowOrSaysWhyNot) {
  test::FakeApp app;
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
