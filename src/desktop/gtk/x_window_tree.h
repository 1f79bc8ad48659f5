#pragma once

#include <gdk/gdkx.h>

namespace palvane::desktop::gtk {

// Whether `window` is `toplevel` or lies inside it. `window` may belong to another program and
// vanish at any moment; one that is gone lies inside nothing.
bool window_within(GdkDisplay* display, ::Window window, ::Window toplevel);

} // namespace palvane::desktop::gtk
