#pragma once

#include "platform/desktop_shell.h"

namespace palvane::shell {

// The application context the shell starts with, from the configuration: identity, the window
// "main", the content security policy, the page files and the application icon. Throws when the
// configuration is unusable, such as a page document that is not among the page files.
platform::ShellContext build_app_context();

} // namespace palvane::shell
