#pragma once

namespace palvane::desktop::gtk {

// The panel's window never draws with GL: its web view paints without compositing and hands the
// window finished pictures. The toolkit and the engine still open the GL driver in this process at
// start-up, and the software driver with its shader compiler is the largest thing the process
// maps. Keeps this process off the driver; the web process, started later, opens its own as
// before. Call before the toolkit starts and before any thread that reads the environment.
void keep_off_gl_driver();

} // namespace palvane::desktop::gtk
