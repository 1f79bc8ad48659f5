// palvane-e2e-window-churn NAME: keeps one window named NAME, and makes and destroys another
// every millisecond or so, as menus and tooltips of other programs come and go.
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: palvane-e2e-window-churn NAME\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("palvane-e2e-window-churn: cannot open the display\n", stderr);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Window steady = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
  XStoreName(display, steady, argv[1]);
  XMapWindow(display, steady);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    const Window passing = XCreateSimpleWindow(display, root, 20, 0, 10, 10, 0, 0, 0);
    XStoreName(display, passing, "passing");
    XMapWindow(display, passing);
    XSync(display, False);
    XDestroyWindow(display, passing);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
