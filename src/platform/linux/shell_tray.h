#pragma once

#include "platform/desktop_shell.h"

#include <gtk/gtk.h>
#include <memory>
#include <vector>

namespace palvane::platform::gtk {

// The tray icon as a GtkStatusIcon in an XEmbed system tray, with its menu. Without a tray on
// the display GTK keeps the icon and embeds it when one appears.
class TrayIcon {
public:
  // A display that is not X11 has no XEmbed tray at all: that is the error.
  static std::expected<std::unique_ptr<TrayIcon>, std::string> create(DesktopApp& app,
                                                                      TrayIconSettings settings);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

private:
  struct MenuLink {
    TrayIcon* owner;
    std::string id;
  };

  TrayIcon(DesktopApp& app, TrayIconSettings settings);
  void popup_menu(guint button, guint32 time);
  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self);

  DesktopApp& app_;
  TrayIconSettings settings_;
  std::vector<std::unique_ptr<MenuLink>> links_;
  GtkWidget* menu_ = nullptr;
  GtkStatusIcon* icon_ = nullptr;
};

} // namespace palvane::platform::gtk
