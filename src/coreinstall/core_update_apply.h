#pragma once

#include "coreinstall/core_update_status.h"

#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// Applies the staged, verified release `version` to the Core on this PC answering at `endpoint`:
// checks that request, service, channel and staged file agree, unpacks the release beside the
// current one, stops Core, points lib\current at it, has the service script load the API through
// that junction, restarts the task and waits a minute for exactly that version. When it does not
// come, everything is put back and the task restarted. Answers the "updated" record, or the one
// sentence that says what runs now.
std::expected<CoreUpdateStatus, std::string> core_update_apply(std::string_view endpoint,
                                                               std::string_view version);

} // namespace palvane::coreinstall
