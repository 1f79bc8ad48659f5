#pragma once

#include <functional>

namespace palvane::desktop::gtk {

// Runs `work` on the main thread: at once when called there, else soon from its event loop.
void on_main_thread(std::function<void()> work);

} // namespace palvane::desktop::gtk
