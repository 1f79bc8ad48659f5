#pragma once

#include "desktop/desktop_shell.h"

namespace palvane::desktop {

// The application context the shell starts with, from the configuration: identity, the window
// "main", the content security policy, the page files and the application icon. Throws when the
// configuration is unusable, such as a page document that is not among the page files.
ShellContext build_app_context();

} // namespace palvane::desktop
