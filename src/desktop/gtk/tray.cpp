#include "desktop/gtk/tray.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <string>

// GtkStatusIcon is GTK 3's only XEmbed tray icon; it is deprecated without a replacement.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace palvane::desktop::gtk {

namespace {

// The tray tells icons apart by the class of their window. GTK's own gtk_status_icon_set_name
// hides, unrealizes and shows again the tray window, which GTK has always made already, and that
// unbalances GDK's count of frozen updates on it; so the class goes straight onto the window.
void name_tray_window(GtkStatusIcon* icon, const std::string& name) {
  std::string class_name = name;
  XClassHint hint{class_name.data(), class_name.data()};
  XSetClassHint(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                gtk_status_icon_get_x11_window_id(icon), &hint);
}

std::optional<shell::MouseButton> button_of(guint number) {
  switch (number) {
  case GDK_BUTTON_PRIMARY:
    return shell::MouseButton::left;
  case GDK_BUTTON_MIDDLE:
    return shell::MouseButton::middle;
  case GDK_BUTTON_SECONDARY:
    return shell::MouseButton::right;
  default:
    return std::nullopt;
  }
}

// GDK's button events as the tray's events: a press is a click going down, a release a click
// going up, a second press soon after a double click. Positions become physical pixels.
std::optional<shell::TrayEvent> tray_event(const GdkEventButton& event) {
  const auto button = button_of(event.button);
  if (!button) {
    return std::nullopt;
  }
  shell::TrayEvent tray;
  tray.button = *button;
  switch (event.type) {
  case GDK_BUTTON_PRESS:
    tray.kind = shell::TrayEventKind::click;
    tray.state = shell::ButtonState::down;
    break;
  case GDK_BUTTON_RELEASE:
    tray.kind = shell::TrayEventKind::click;
    tray.state = shell::ButtonState::up;
    break;
  case GDK_2BUTTON_PRESS:
    tray.kind = shell::TrayEventKind::double_click;
    tray.state = shell::ButtonState::down;
    break;
  default:
    return std::nullopt;
  }
  const int scale = event.window != nullptr ? gdk_window_get_scale_factor(event.window) : 1;
  tray.position = {event.x_root * scale, event.y_root * scale};
  return tray;
}

} // namespace

std::expected<std::unique_ptr<TrayIcon>, std::string>
TrayIcon::create(shell::DesktopApp& app, shell::TrayIconSettings settings) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return std::unexpected(
        std::string("the tray icon needs an X11 display with a system tray (XEmbed)"));
  }
  return std::unique_ptr<TrayIcon>(new TrayIcon(app, std::move(settings)));
}

TrayIcon::TrayIcon(shell::DesktopApp& app, shell::TrayIconSettings settings)
    : app_(app), settings_(std::move(settings)) {
  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  for (const shell::TrayMenuItem& item : settings_.menu) {
    // A plain label: no mnemonic and no accelerator.
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    auto& link = links_.emplace_back(std::make_unique<MenuLink>(MenuLink{this, item.id}));
    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                       auto& chosen = *static_cast<MenuLink*>(data);
                       chosen.owner->settings_.on_menu(chosen.owner->app_, chosen.id);
                     }),
                     link.get());
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
    gtk_widget_show(widget);
  }

  icon_ = gtk_status_icon_new();
  name_tray_window(icon_, settings_.id);
  gtk_status_icon_set_tooltip_text(icon_, settings_.tooltip.c_str());
  if (settings_.default_window_icon) {
    GList* icons = gtk_window_get_default_icon_list();
    if (icons != nullptr) {
      gtk_status_icon_set_from_pixbuf(icon_, GDK_PIXBUF(icons->data));
    }
    g_list_free(icons);
  }
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
  // GTK asks for the menu on the desktop's context-menu click (the right button).
  g_signal_connect(icon_, "popup-menu",
                   G_CALLBACK(+[](GtkStatusIcon*, guint button, guint time, gpointer self) {
                     static_cast<TrayIcon*>(self)->popup_menu(button, time);
                   }),
                   this);
  if (settings_.menu_on_left_click) {
    g_signal_connect(icon_, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) {
                       static_cast<TrayIcon*>(self)->popup_menu(GDK_BUTTON_PRIMARY,
                                                                gtk_get_current_event_time());
                     }),
                     this);
  }
  gtk_status_icon_set_visible(icon_, TRUE);
}

TrayIcon::~TrayIcon() {
  g_signal_handlers_disconnect_by_data(icon_, this);
  g_object_unref(icon_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void TrayIcon::popup_menu(guint button, guint32 time) {
  gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon_, button,
                 time);
}

gboolean TrayIcon::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto& tray = *static_cast<TrayIcon*>(self);
  if (const auto mapped = tray_event(*event)) {
    tray.settings_.on_event(tray.app_, *mapped);
  }
  // GTK's own handling goes on: the right button opens the menu.
  return FALSE;
}

} // namespace palvane::desktop::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
