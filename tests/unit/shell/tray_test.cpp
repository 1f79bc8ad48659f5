/*
 * Tests the tray glue against fake app and window objects that record each call. setup_tray builds
 * the icon with its three menu items, hands the shell its own click and menu handlers, then shows
 * the panel. on_tray_click toggles the panel only on a left-button release, and on_tray_menu acts
 * on three exact ids. Each show seen here sizes the panel to 360x620, places it on the monitor
 * under the click or on the primary one, then shows and focuses it, in that order.
 */
#include "shell/tray.h"
#include "support/fake_desktop.h"

#include <gtest/gtest.h>

namespace palvane::shell {
namespace {

using shell::ButtonState;
using shell::MouseButton;
using shell::TrayEvent;
using shell::TrayEventKind;

// Monitors are given as work-area rectangles (x, y, width, height) at scale 1; kLeft sits wholly
// left of the primary, at negative x.
const shell::Monitor kPrimary{{0, 0, 1920, 1040}, 1.0};
const shell::Monitor kLeft{{-1920, 0, 1920, 1040}, 1.0};

TEST(Tray, SetupMakesTheIconWithItsMenuThenShowsThePanel) {
  test::FakeWindow window;
  test::FakeApp app;
  app.window = &window;
  app.primary = kPrimary;
  ASSERT_TRUE(setup_tray(app).has_value());
  ASSERT_TRUE(app.tray.has_value());
  EXPECT_EQ(app.tray->id, "palvane");
  EXPECT_EQ(app.tray->tooltip, "Palvane Companion");
  EXPECT_FALSE(app.tray->menu_on_left_click);
  EXPECT_TRUE(app.tray->default_window_icon);
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : app.tray->menu) {
    items.emplace_back(item.id, item.text);
  }
  EXPECT_EQ(items,
            (std::vector<std::pair<std::string, std::string>>{
                {"open", "Open Palvane"}, {"console", "Open Console"}, {"quit", "Quit Palvane"}}));
  // The panel sits 12 px in from the right and bottom of the work area: x = 1920 - 360 - 12 =
  // 1548, y = 1040 - 620 - 12 = 408.
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"size 360x620", "position 1548,408", "show", "focus"}));

  // The handlers given to the shell are the tray's own.
  window.calls.clear();
  // Right after setup the panel is visible, so a left release hides it.
  app.tray->on_event(app, {TrayEventKind::click, MouseButton::left, ButtonState::up, {1, 1}});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"hide"}));
  app.tray->on_menu(app, "quit");
  EXPECT_EQ(app.exit_codes, (std::vector<int>{0}));
}

TEST(Tray, AnIconThatCannotBeMadeFailsTheSetupAndShowsNothing) {
  test::FakeWindow window;
  test::FakeApp app;
  app.window = &window;
  app.tray_error = "no tray here";
  const auto ready = setup_tray(app);
  ASSERT_FALSE(ready.has_value());
  EXPECT_EQ(ready.error(), "no tray here");
  EXPECT_TRUE(window.calls.empty());
}

TEST(Tray, OnlyTheReleaseOfALeftClickTogglesThePanel) {
  struct Case {
    const char* what;
    TrayEvent event;
    bool visible;
    std::vector<std::string> calls;
  };
  // On kLeft the same margin gives x = -1920 + 1920 - 360 - 12 = -372. Every case but the left
  // release leaves the window untouched, whatever its visibility.
  const std::vector<Case> cases = {
      {"left release while hidden: shown on the clicked monitor",
       {TrayEventKind::click, MouseButton::left, ButtonState::up, {-10, 500}},
       false,
       {"size 360x620", "position -372,408", "show", "focus"}},
      {"left release while visible: hidden",
       {TrayEventKind::click, MouseButton::left, ButtonState::up, {-10, 500}},
       true,
       {"hide"}},
      {"left press",
       {TrayEventKind::click, MouseButton::left, ButtonState::down, {1, 1}},
       false,
       {}},
      {"right release",
       {TrayEventKind::click, MouseButton::right, ButtonState::up, {1, 1}},
       true,
       {}},
      {"right press",
       {TrayEventKind::click, MouseButton::right, ButtonState::down, {1, 1}},
       false,
       {}},
      {"middle release",
       {TrayEventKind::click, MouseButton::middle, ButtonState::up, {1, 1}},
       false,
       {}},
      {"double click",
       {TrayEventKind::double_click, MouseButton::left, ButtonState::up, {1, 1}},
       false,
       {}},
      {"enter", {TrayEventKind::enter, MouseButton::left, ButtonState::up, {1, 1}}, false, {}},
      {"move", {TrayEventKind::move, MouseButton::left, ButtonState::up, {1, 1}}, true, {}},
      {"leave", {TrayEventKind::leave, MouseButton::left, ButtonState::up, {1, 1}}, false, {}},
  };
  for (const Case& c : cases) {
    test::FakeWindow window;
    window.visible = c.visible;
    test::FakeApp app;
    app.window = &window;
    // under_point is the monitor the fake reports under the clicked point.
    app.under_point = kLeft;
    app.primary = kPrimary;
    on_tray_click(app, c.event);
    EXPECT_EQ(window.calls, c.calls) << c.what;
  }
}

TEST(Tray, AClickWhoseVisibilityQuestionFailsShowsThePanel) {
  test::FakeWindow window;
  window.visible = true;
  // A failed visibility query counts as hidden, so the click shows the panel; with no monitor
  // under the point, it lands on the primary one.
  window.visible_error = "unknown";
  test::FakeApp app;
  app.window = &window;
  app.primary = kPrimary;
  on_tray_click(app, {TrayEventKind::click, MouseButton::left, ButtonState::up, {5, 5}});
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"size 360x620", "position 1548,408", "show", "focus"}));
  // The monitor lookup is asked once, with the click's own point.
  ASSERT_EQ(app.asked_points.size(), 1u);
  EXPECT_EQ(app.asked_points[0].x, 5);
}

TEST(Tray, MenuItemsActByTheirExactIds) {
  test::FakeWindow window;
  test::FakeApp app;
  app.window = &window;
  app.primary = kPrimary;
  // Ids that differ only by case, surrounding space, a trailing newline or a suffix, and the empty
  // id, must all do nothing.
  for (const char* id : {"Open", "open ", "", "quit\n", "console2"}) {
    on_tray_menu(app, id);
  }
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(app.events.empty());
  EXPECT_TRUE(app.exit_codes.empty());

  on_tray_menu(app, "open");
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"size 360x620", "position 1548,408", "show", "focus"}));
  on_tray_menu(app, "console");
  EXPECT_EQ(app.events,
            (std::vector<std::pair<std::string, std::string>>{{"open-console", "null"}}));
  on_tray_menu(app, "quit");
  EXPECT_EQ(app.exit_codes, (std::vector<int>{0}));
}

TEST(Tray, WithoutThePanelWindowOnlyConsoleAndQuitAct) {
  test::FakeApp app;
  app.primary = kPrimary;
  on_tray_menu(app, "open");
  on_tray_click(app, {TrayEventKind::click, MouseButton::left, ButtonState::up, {1, 1}});
  // Without a window no monitor is looked up, yet console and quit still act and setup still
  // succeeds.
  EXPECT_TRUE(app.asked_points.empty());
  on_tray_menu(app, "console");
  on_tray_menu(app, "quit");
  EXPECT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.exit_codes, (std::vector<int>{0}));
  EXPECT_TRUE(setup_tray(app).has_value());
}

} // namespace
} // namespace palvane::shell
