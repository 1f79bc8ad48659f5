/*
 * Gives the main window's settings: the defaults, with the product name as the title.
 */
#include "config/window_settings.h"

#include "config/identity.h"

namespace palvane::config {

WindowSettings main_window_settings() {
  WindowSettings settings;
  settings.title = product_name;
  return settings;
}

} // namespace palvane::config
