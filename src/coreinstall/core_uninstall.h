#pragma once

#include <expected>
#include <optional>
#include <string>

namespace palvane::coreinstall {

// Removes the Core of this PC: Core's own uninstaller first, the task by force when it stays, then
// the program files, downloaded runtimes, service files and staging folder; with `remove_data`
// and the confirmation "DELETE" also the cabinet and the home. Trees are deleted only inside
// fixed roots, a checkout is never touched, and the first failure ends it with what was removed
// before it removed. Answers the success sentence or the failure's text.
std::expected<std::string, std::string> core_uninstall(bool remove_data,
                                                       const std::optional<std::string>& confirm);

} // namespace palvane::coreinstall
