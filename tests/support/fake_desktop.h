/*
 * Test doubles for the shell's window and application interfaces. FakeWindow writes each show,
 * focus, hide, resize and move into calls as a line of text and fails any of them on demand.
 * FakeApp hands out the window only under its label, records emitted events, exit codes and exit
 * requests, and answers monitor and tray calls with values the test sets. The test keeps the
 * FakeWindow and points FakeApp::window at it; FakeApp does not own it.
 */
#pragma once

#include "shell/desktop_app.h"

#include <optional>
#include <string>
#include <vector>

namespace palvane::test {

// A panel window that writes down what was asked of it; each operation fails when told to.
class FakeWindow final : public shell::ShellWindow {
public:
  std::string_view label() const override { return "main"; }
  std::expected<bool, std::string> is_visible() override {
    // visible_error wins over visible, so a test can make the query fail whatever the window's
    // state.
    if (visible_error) {
      return std::unexpected(*visible_error);
    }
    return visible;
  }
  std::expected<void, std::string> show() override {
    calls.push_back("show");
    // show sets visible even when fail_show makes it fail, while a failing hide leaves visible as
    // it was.
    visible = true;
    return answer(fail_show);
  }
  std::expected<void, std::string> set_focus() override {
    calls.push_back("focus");
    return answer(fail_focus);
  }
  std::expected<void, std::string> hide() override {
    calls.push_back("hide");
    if (hide_error) {
      return std::unexpected(*hide_error);
    }
    visible = false;
    return {};
  }
  std::expected<void, std::string> set_size(std::uint32_t width, std::uint32_t height) override {
    // Recorded as "size 800x600" or "position -10,20"; fail_geometry fails both.
    calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    return answer(fail_geometry);
  }
  std::expected<void, std::string> set_position(std::int32_t x, std::int32_t y) override {
    calls.push_back("position " + std::to_string(x) + "," + std::to_string(y));
    return answer(fail_geometry);
  }

  bool visible = false;
  std::optional<std::string> visible_error;
  std::optional<std::string> hide_error;
  bool fail_show = false;
  bool fail_focus = false;
  bool fail_geometry = false;
  std::vector<std::string> calls;

private:
  static std::expected<void, std::string> answer(bool fail) {
    if (fail) {
      return std::unexpected(std::string("the window system said no"));
    }
    return {};
  }
};

// An application with at most the one panel window, monitors as set, and the tray it was given.
class FakeApp final : public shell::DesktopApp {
public:
  using MonitorAnswer = std::expected<std::optional<shell::Monitor>, std::string>;

  void emit(std::string_view event, const json::Value& payload) override {
    // The payload is kept as compact JSON text so that tests can compare it as a string.
    events.emplace_back(event, json::to_compact_text(payload));
  }
  std::string_view version() const override { return running_version; }
  shell::ShellWindow* find_window(std::string_view label) override {
    // Only the label "main" finds the window; no window or any other label gives nullptr.
    return window != nullptr && label == window->label() ? window : nullptr;
  }
  void exit(int code) override { exit_codes.push_back(code); }
  void request_exit() override { ++exit_requests; }
  MonitorAnswer monitor_at(shell::ScreenPoint point) override {
    // Each asked point is recorded before the set answer is returned, whether that answer is a
    // monitor, none, or an error.
    asked_points.push_back(point);
    return under_point;
  }
  MonitorAnswer primary_monitor() override { return primary; }
  std::expected<void, std::string> add_tray_icon(shell::TrayIconSettings settings) override {
    // With tray_error set, the call fails and tray keeps what it held.
    if (tray_error) {
      return std::unexpected(*tray_error);
    }
    tray = std::move(settings);
    return {};
  }

  std::string running_version = "0.2.1";
  FakeWindow* window = nullptr;
  // Both monitor answers start as no monitor, which is not an error.
  MonitorAnswer under_point = std::nullopt;
  MonitorAnswer primary = std::nullopt;
  std::optional<std::string> tray_error;
  std::optional<shell::TrayIconSettings> tray;
  std::vector<shell::ScreenPoint> asked_points;
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<int> exit_codes;
  int exit_requests = 0;
};

} // namespace palvane::test
