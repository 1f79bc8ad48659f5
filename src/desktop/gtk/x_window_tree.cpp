#include "desktop/gtk/x_window_tree.h"

namespace palvane::desktop::gtk {

bool window_within(GdkDisplay* display, ::Window window, ::Window toplevel) {
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  // A window that vanishes between two calls raises BadWindow, and GDK ends the program on an X
  // error that no trap catches.
  gdk_x11_display_error_trap_push(display);
  while (window != 0 && window != PointerRoot && window != toplevel) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) {
      window = 0;
      break;
    }
    if (children != nullptr) {
      XFree(children);
    }
    window = parent == root ? 0 : parent;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return window != 0 && window == toplevel;
}

} // namespace palvane::desktop::gtk
