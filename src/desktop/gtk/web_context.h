#pragma once

#include "desktop/desktop_shell.h"

#include <webkit2/webkit2.h>

namespace palvane::desktop::gtk {

// The web context of the panel: website data kept in fixed folders of the application that are
// this user's alone (or nowhere, with private browsing), the page scheme registered secure and
// CORS-enabled and served from the page files, and automation allowed only when asked for. The
// context lives as long as the process.
WebKitWebContext* create_web_context(const ShellContext& context, const ShellOptions& options);

} // namespace palvane::desktop::gtk
