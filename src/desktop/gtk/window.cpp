#include "desktop/gtk/window.h"

#include "desktop/gtk/x_window_tree.h"

#include <algorithm>
#include <cairo-xlib.h>
#include <cstdio>
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <utility>

namespace palvane::desktop::gtk {

namespace {

// How long after its first drawing since the load the page's first picture is kept (a drawing
// comes in a few parts), and how long after the load or a show at the latest.
constexpr guint kFirstFrameSettleMs = 50;
constexpr guint kFirstFrameDeadlineMs = 3000;

// Logical pixels from physical ones, rounded down so that the panel never grows past its room.
int logical(std::int64_t physical, int scale) {
  const std::int64_t quotient = physical / scale;
  return static_cast<int>(physical % scale < 0 ? quotient - 1 : quotient);
}

} // namespace

PanelWindow::PanelWindow(const config::WindowSettings& settings, const std::string& page_uri,
                         WebKitWebContext* web, WebKitUserContentManager* content, bool automation,
                         Hooks hooks)
    : label_(settings.label), page_uri_(page_uri), hooks_(std::move(hooks)) {
  WebKitSettings* view_settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);
  webkit_settings_set_enable_developer_extras(view_settings, FALSE);
  // A small, mostly still page gains nothing from compositing through GL, which costs the web
  // process a GL context and the layers' buffers: about a third of the program's memory.
  webkit_settings_set_hardware_acceleration_policy(view_settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // A web view that an automation session may drive has to say so when it is made.
  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, "settings",
      view_settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_object_unref(view_settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // No menu of the engine's own (reload, back, inspect): the page is loaded once, and again only
  // when its web process has ended.
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, std::string(settings.title).c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  // A window that is not resizable takes the size its content asks for.
  gtk_widget_set_size_request(GTK_WIDGET(view_), settings.width, settings.height);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_keep_above(window, settings.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
  gtk_window_set_deletable(window, settings.closable);
  gtk_widget_show(GTK_WIDGET(view_));
  if (settings.visible) {
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  } else {
    // The engine paints only a view it counts as shown, and an offscreen window counts: there the
    // page draws its first picture before the panel's window was ever mapped.
    offscreen_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(offscreen_), GTK_WIDGET(view_));
    g_signal_connect(offscreen_, "damage-event", G_CALLBACK(on_offscreen_damage), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    gtk_widget_show(offscreen_);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);

  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  restarts_.loaded(shell::PageRestarts::Clock::now());
  webkit_web_view_load_uri(view_, page_uri_.c_str());
  if (settings.visible) {
    gtk_widget_show(window_);
  }
}

std::expected<bool, std::string> PanelWindow::is_visible() {
  return show_pending_ || gtk_widget_get_visible(window_) != FALSE;
}

// Until the page has drawn its first picture the window waits, so that it is never mapped blank.
std::expected<void, std::string> PanelWindow::show() {
  if (offscreen_ != nullptr) {
    show_pending_ = true;
    if (deadline_ == 0) {
      start_deadline();
    }
    return {};
  }
  map_window();
  return {};
}

void PanelWindow::map_window() {
  // A picture of another size would be tiled over the window.
  const int scale = gtk_widget_get_scale_factor(window_);
  int width = 0;
  int height = 0;
  gtk_widget_get_size_request(GTK_WIDGET(view_), &width, &height);
  if (width * scale != kept_width_ || height * scale != kept_height_) {
    drop_last_frame();
  }
  gtk_widget_show(window_);
}

std::expected<void, std::string> PanelWindow::set_focus() {
  if (show_pending_) {
    focus_pending_ = true;
    return {};
  }
  gtk_window_present(GTK_WINDOW(window_));
  return {};
}

std::expected<void, std::string> PanelWindow::hide() {
  show_pending_ = false;
  focus_pending_ = false;
  keep_last_frame();
  gtk_widget_hide(window_);
  return {};
}

// An X window that is mapped shows its background until the program has drawn into it, a few
// milliseconds later. With the panel's last picture as that background, the X server puts the
// picture up at once when the window is mapped again and the page draws over it. The picture is
// drawn once, here, from the frame the web view holds: nothing is drawn while the panel is hidden.
void PanelWindow::keep_last_frame() {
  if (!gtk_widget_get_mapped(window_)) {
    return;
  }
  set_background([this](cairo_t* cr) { gtk_widget_draw(window_, cr); });
}

void PanelWindow::set_background(const std::function<void(cairo_t*)>& paint) {
  GdkWindow* own = gtk_widget_get_window(window_);
  if (own == nullptr || !GDK_IS_X11_WINDOW(own)) {
    return;
  }
  const int scale = gdk_window_get_scale_factor(own);
  const int width = gdk_window_get_width(own);
  const int height = gdk_window_get_height(own);
  cairo_surface_t* frame =
      gdk_window_create_similar_surface(own, CAIRO_CONTENT_COLOR, width, height);
  // A background must have the window's depth.
  if (cairo_surface_get_type(frame) == CAIRO_SURFACE_TYPE_XLIB &&
      cairo_xlib_surface_get_depth(frame) == gdk_visual_get_depth(gdk_window_get_visual(own))) {
    cairo_t* cr = cairo_create(frame);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame);
    // The server keeps the pixmap for as long as it is the background.
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own),
                               cairo_xlib_surface_get_drawable(frame));
    kept_width_ = width * scale;
    kept_height_ = height * scale;
  }
  cairo_surface_destroy(frame);
}

// Once the page has loaded, its picture is taken a moment after it first draws; a page that
// never loads or draws is given a few seconds from its load or from a show.
void PanelWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& window = *static_cast<PanelWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  window.loaded_ = true;
  if (window.deadline_ == 0) {
    window.start_deadline();
  }
}

void PanelWindow::start_deadline() {
  deadline_ = g_timeout_add(kFirstFrameDeadlineMs, on_first_frame_due, this);
}

gboolean PanelWindow::on_offscreen_damage(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<PanelWindow*>(self);
  if (window.loaded_ && window.settled_ == 0) {
    window.settled_ = g_timeout_add(kFirstFrameSettleMs, on_first_frame_due, self);
  }
  return FALSE;
}

// Either timer; taking the picture removes both, the one running now included, which GLib allows.
gboolean PanelWindow::on_first_frame_due(gpointer self) {
  static_cast<PanelWindow*>(self)->take_first_frame();
  return G_SOURCE_REMOVE;
}

// Moves the web view into the panel's own window, where, hidden, it paints no more, makes what
// the offscreen window shows, if the page has loaded, that window's background, and shows the
// window if it was asked for meanwhile.
void PanelWindow::take_first_frame() {
  for (guint* source : {&deadline_, &settled_}) {
    if (*source != 0) {
      g_source_remove(*source);
      *source = 0;
    }
  }
  g_signal_handlers_disconnect_by_func(view_, reinterpret_cast<gpointer>(on_load_changed), this);
  cairo_surface_t* drawn = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(offscreen_));
  if (loaded_ && drawn != nullptr) {
    // The window exists, unmapped, from now on, and the X server holds the picture.
    gtk_widget_realize(window_);
    set_background([drawn](cairo_t* cr) {
      cairo_set_source_surface(cr, drawn, 0, 0);
      cairo_paint(cr);
    });
  }
  g_object_ref(view_);
  gtk_container_remove(GTK_CONTAINER(offscreen_), GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_object_unref(view_);
  gtk_widget_destroy(offscreen_);
  offscreen_ = nullptr;
  if (std::exchange(show_pending_, false)) {
    map_window();
    if (std::exchange(focus_pending_, false)) {
      gtk_window_present(GTK_WINDOW(window_));
    }
  }
}

void PanelWindow::drop_last_frame() {
  GdkWindow* own = gtk_widget_get_window(window_);
  if (kept_width_ == 0 || own == nullptr || !GDK_IS_X11_WINDOW(own)) {
    return;
  }
  XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), None);
  kept_width_ = 0;
  kept_height_ = 0;
}

std::expected<void, std::string> PanelWindow::set_size(std::uint32_t width, std::uint32_t height) {
  const int scale = gtk_widget_get_scale_factor(window_);
  const int logical_width = logical(width, scale);
  const int logical_height = logical(height, scale);
  if (logical_width <= 0 || logical_height <= 0) {
    return std::unexpected(std::string("a window needs at least one pixel each way"));
  }
  // Not resizable: the window takes the size its content asks for, or its default size when
  // that is larger.
  gtk_widget_set_size_request(GTK_WIDGET(view_), logical_width, logical_height);
  gtk_window_set_default_size(GTK_WINDOW(window_), logical_width, logical_height);
  gtk_window_resize(GTK_WINDOW(window_), logical_width, logical_height);
  return {};
}

std::expected<void, std::string> PanelWindow::set_position(std::int32_t x, std::int32_t y) {
  const int scale = gtk_widget_get_scale_factor(window_);
  gtk_window_move(GTK_WINDOW(window_), logical(x, scale), logical(y, scale));
  return {};
}

gboolean PanelWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<PanelWindow*>(self);
  shell::WindowEvent event{shell::WindowEventKind::close_requested};
  window.hooks_.on_event(event);
  // The window is never destroyed: a close that the handler lets through only hides it.
  if (!event.close_prevented) {
    [[maybe_unused]] const auto hidden = window.hide();
  }
  return TRUE;
}

gboolean PanelWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  shell::WindowEvent event{shell::WindowEventKind::focused};
  static_cast<PanelWindow*>(self)->hooks_.on_event(event);
  return FALSE;
}

gboolean PanelWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<PanelWindow*>(self);
  // A grab, such as the tray menu's, takes the keyboard for a while but leaves the focus here.
  if (window.holds_input_focus()) {
    return FALSE;
  }
  shell::WindowEvent event{shell::WindowEventKind::focus_lost};
  window.hooks_.on_event(event);
  return FALSE;
}

bool PanelWindow::holds_input_focus() const {
  GdkWindow* own = gtk_widget_get_window(window_);
  if (own == nullptr || !GDK_IS_X11_WINDOW(own)) {
    return false;
  }
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(GDK_WINDOW_XDISPLAY(own), &focus, &revert);
  // The focus may sit on one of the toplevel's own child windows, or on another program's.
  return window_within(gdk_window_get_display(own), focus, GDK_WINDOW_XID(own));
}

void PanelWindow::on_web_process_terminated(WebKitWebView*,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
  // Only this program could end the process on purpose, and then it wants no page.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  auto& window = *static_cast<PanelWindow*>(self);
  const auto now = shell::PageRestarts::Clock::now();
  const char* cause =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "took too much memory" : "crashed";
  if (!window.restarts_.load_again_after_end(now)) {
    std::fputs(fmt::format("the panel's web process {}, soon after each of the last {} loads; "
                           "the page is not loaded again\n",
                           cause, window.restarts_.in_a_row() + 1)
                   .c_str(),
               stderr);
    return;
  }
  std::fputs(fmt::format("the panel's web process {}; loading the page again\n", cause).c_str(),
             stderr);
  window.restarts_.loaded(now);
  webkit_web_view_load_uri(window.view_, window.page_uri_.c_str());
}

gboolean PanelWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto& window = *static_cast<PanelWindow*>(self);
  switch (type) {
  case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && window.hooks_.may_navigate(uri)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    webkit_policy_decision_ignore(decision);
    return TRUE;
  default:
    return FALSE;
  }
}

} // namespace palvane::desktop::gtk
