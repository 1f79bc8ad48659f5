#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace palvane::coreinstall {

// Tells a temporary name of the folder's writers from the folder's other names.
using TemporaryName = std::function<bool(std::string_view name)>;

// Removes each entry of the folder that `is_temporary` picks and whose writer is gone (its writer
// claim can be taken), a folder with everything in it. Writers that still run keep theirs. Every
// failure is passed over: the next sweep tries again.
void remove_abandoned_temporaries(const std::filesystem::path& folder,
                                  const TemporaryName& is_temporary);

// ".<name>.partial", the temporary names under lib and runtime, which no release or runtime
// folder can have.
bool is_dot_partial(std::string_view name);

} // namespace palvane::coreinstall
