#pragma once

#include "platform/process.h"

#include <string>
#include <vector>

namespace palvane::coreinstall {

// The last four non-blank lines of a failed child's output (standard output, then standard
// error), cleaned of control characters and colour codes, joined by " · "; possibly empty.
// A run stopped at its time limit ends with a note saying so.
std::string summarize_process_failure(const platform::ChildRun& run);

// The line stage of the summary: each line without its short colour codes ("[31m", "[0m", ...,
// at most four bytes from "[" to "m") and trimmed; blank lines are left out.
std::vector<std::string> strip_ansi_lines(const std::vector<std::string>& lines);

} // namespace palvane::coreinstall
