#pragma once

#include "desktop/desktop_shell.h"

#include <gtk/gtk.h>
#include <memory>
#include <vector>

namespace palvane::desktop::gtk {

// The tray icon as a GtkStatusIcon in an XEmbed system tray, with its menu. Without a tray on
// the display GTK keeps the icon and embeds it when one appears.
class TrayIcon {
public:
  // A display that is not X11 has no XEmbed tray at all: that is the error.
  static std::expected<std::unique_ptr<TrayIcon>, std::string>
  create(shell::DesktopApp& app, shell::TrayIconSettings settings);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

private:
  struct MenuLink {
    TrayIcon* owner;
    std::string id;
  };

  TrayIcon(shell::DesktopApp& app, shell::TrayIconSettings settings);
  void popup_menu(guint button, guint32 time);
  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self);

  shell::DesktopApp& app_;
  shell::TrayIconSettings settings_;
  std::vector<std::unique_ptr<MenuLink>> links_;
  GtkWidget* menu_ = nullptr;
  GtkStatusIcon* icon_ = nullptr;
};

} // namespace palvane::desktop::gtk
