#include "desktop/gtk/icon.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace palvane::desktop::gtk {

namespace {

// The size a desktop draws a standard application icon at; 32 when it says nothing useful.
int standard_icon_size() {
  int width = 0;
  int height = 0;
  if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &width, &height)) {
    return 32;
  }
  const int size = std::max(width, height);
  return size > 0 ? size : 32;
}

} // namespace

bool set_default_window_icon(const ShellContext& context) {
  const std::string_view png = context.icon_png(standard_icon_size());
  if (png.empty()) {
    return false;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) {
    return false;
  }
  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                               png.size(), nullptr);
  // Closed in every case, so that the loader is done before it goes.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* icon = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (icon != nullptr) {
    gtk_window_set_default_icon(icon);
  }
  g_object_unref(loader);
  return icon != nullptr;
}

} // namespace palvane::desktop::gtk
