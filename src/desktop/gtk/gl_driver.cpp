#include "desktop/gtk/gl_driver.h"

#include <EGL/egl.h>
#include <glib.h>

namespace palvane::desktop::gtk {

void keep_off_gl_driver() {
  // A driver chosen by whoever started the program stands, for this process too.
  if (g_getenv("__EGL_VENDOR_LIBRARY_FILENAMES") != nullptr ||
      g_getenv("__EGL_VENDOR_LIBRARY_DIRS") != nullptr) {
    return;
  }
  // GTK's own switch. The web process inherits it too; it draws through the engine's display.
  g_setenv("GDK_GL", "disable", FALSE);
  // The GL loader reads its list of drivers once, at its first call: read as empty now, it stays
  // empty for this process, and the variable is gone again before any child inherits it.
  g_setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "", TRUE);
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  g_unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
}

} // namespace palvane::desktop::gtk
