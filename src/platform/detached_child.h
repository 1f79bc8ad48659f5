#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace palvane::platform {

// What a detached program is given besides its arguments, the environment and the folder.
enum class DetachedForm {
  // Standard input and output from the null device, standard error inherited, a session of its
  // own: a helper that must outlive this process and its signals.
  own_session,
  // The three standard streams inherited, as an ordinary child of this process: a successor that
  // takes over from it.
  successor,
};

// Starts a program and lets it run on its own: it is not waited for and nothing of it is kept.
// The program must be a full path; it is never looked up on the search path nor taken relative
// to the current folder. It inherits no descriptor beyond the standard streams, and its signals
// start from their defaults. The error is the system's text when it cannot be started.
std::expected<void, std::string> start_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                DetachedForm form = DetachedForm::own_session);

} // namespace palvane::platform
