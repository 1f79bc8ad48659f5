#pragma once

#include <filesystem>

namespace palvane::platform {

// The running executable's full path, read once on first use (later renames are not followed);
// empty when the system cannot tell.
const std::filesystem::path& executable_path();

} // namespace palvane::platform
