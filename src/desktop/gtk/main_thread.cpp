/*
 * Queues a callable on GLib's default main context, which runs it inline when the caller already
 * owns that context.
 */
#include "desktop/gtk/main_thread.h"

#include <glib.h>

namespace palvane::desktop::gtk {

void on_main_thread(std::function<void()> work) {
  // A heap copy, run once and then freed by the destroy callback.
  auto* task = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace palvane::desktop::gtk
