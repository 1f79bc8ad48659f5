#pragma once

#include "coreinstall/core_update_status.h"

#include <string_view>

namespace palvane::coreinstall {

enum class Downloading { off, on };

// Probes the Core at `endpoint`, reads the scheduled task's service, fetches the manifest at
// `channel` and asks the service's Node for its ABI, then says whether a newer release applies;
// with downloading on, a newer release that is not staged yet is downloaded and verified into
// its staging folder. Never fails: whatever cannot be judged is "unknown" with the reason.
// Nothing is kept between calls, and no lock is taken.
CoreUpdateStatus core_update_status_of(std::string_view endpoint, std::string_view channel,
                                       Downloading downloading);

} // namespace palvane::coreinstall
