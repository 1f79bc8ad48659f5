#pragma once

#include "config/identity.h"
#include "desktop/desktop_shell.h"

#include <string_view>

namespace palvane::desktop {

// The application context the shell starts with, from the configuration: identity, the window
// "main", the content security policy, the page files and the application icon. Throws when the
// configuration is unusable, such as a page document that is not among the page files. The
// version is the one the program runs as.
ShellContext build_app_context(std::string_view version = config::version);

} // namespace palvane::desktop
