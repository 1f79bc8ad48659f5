#pragma once

#include "desktop/desktop_shell.h"
#include "shell/page_restarts.h"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace palvane::desktop::gtk {

// A top-level window holding one web view, made by the window settings. It starts hidden unless
// the settings say otherwise and loads its page at once, and again when its web process ends.
class PanelWindow final : public shell::ShellWindow {
public:
  struct Hooks {
    // Whether the web view may go to this address (every navigation, in every frame).
    std::function<bool(std::string_view uri)> may_navigate;
    std::function<void(shell::WindowEvent&)> on_event;
  };

  PanelWindow(const config::WindowSettings& settings, const std::string& page_uri,
              WebKitWebContext* web, WebKitUserContentManager* content, bool automation,
              Hooks hooks);
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  std::string_view label() const override { return label_; }
  std::expected<bool, std::string> is_visible() override;
  std::expected<void, std::string> show() override;
  std::expected<void, std::string> set_focus() override;
  std::expected<void, std::string> hide() override;
  std::expected<void, std::string> set_size(std::uint32_t width, std::uint32_t height) override;
  std::expected<void, std::string> set_position(std::int32_t x, std::int32_t y) override;

  WebKitWebView* web_view() const { return view_; }

private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  bool holds_input_focus() const;
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  void keep_last_frame();
  void take_first_frame();
  void start_deadline();
  void map_window();
  void set_background(const std::function<void(cairo_t*)>& paint);
  void drop_last_frame();
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_offscreen_damage(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_first_frame_due(gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);

  std::string label_;
  std::string page_uri_;
  Hooks hooks_;
  shell::PageRestarts restarts_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Holds the web view until the page's first picture is taken, so that the page paints before
  // the window was ever shown.
  GtkWidget* offscreen_ = nullptr;
  bool loaded_ = false;
  guint settled_ = 0;
  guint deadline_ = 0;
  // A show, and a focus, asked for while the page had not drawn its first picture.
  bool show_pending_ = false;
  bool focus_pending_ = false;
  // The size, in device pixels, of the picture kept as the window's background; 0 × 0 for none.
  int kept_width_ = 0;
  int kept_height_ = 0;
};

} // namespace palvane::desktop::gtk
