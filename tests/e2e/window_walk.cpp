// palvane-e2e-window-walk: asks the panel's walk from the focused window up to its toplevel about
// windows of its own, and about one that another connection, as another program would, has
// destroyed already. GDK ends a program on an X error that no trap catches, so answering at all
// is the point. Prints one line: "inside=… deeper=… beside=… gone=…".
#include "desktop/gtk/x_window_tree.h"

#include <cstdio>
#include <gtk/gtk.h>

namespace {

::Window new_window(Display* display, ::Window parent) {
  return XCreateSimpleWindow(display, parent, 0, 0, 10, 10, 0, 0, 0);
}

const char* yes_no(bool value) {
  return value ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("palvane-e2e-window-walk: cannot open the display\n", stderr);
    return 1;
  }
  GdkDisplay* display = gdk_display_get_default();
  Display* own = GDK_DISPLAY_XDISPLAY(display);
  const ::Window root = DefaultRootWindow(own);
  const ::Window toplevel = new_window(own, root);
  const ::Window inside = new_window(own, toplevel);
  const ::Window deeper = new_window(own, inside);
  const ::Window beside = new_window(own, root);

  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) {
    std::fputs("palvane-e2e-window-walk: cannot open a second connection\n", stderr);
    return 1;
  }
  const ::Window gone = new_window(other, root);
  XSync(other, False);
  XDestroyWindow(other, gone);
  XSync(other, False);
  XSync(own, False);

  namespace gtk = palvane::desktop::gtk;
  std::printf("inside=%s deeper=%s beside=%s gone=%s\n",
              yes_no(gtk::window_within(display, inside, toplevel)),
              yes_no(gtk::window_within(display, deeper, toplevel)),
              yes_no(gtk::window_within(display, beside, toplevel)),
              yes_no(gtk::window_within(display, gone, toplevel)));
  XCloseDisplay(other);
  return 0;
}
