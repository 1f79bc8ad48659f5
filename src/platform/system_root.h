#pragma once

#include <filesystem>

namespace palvane::platform {

// The Windows folder to use when SystemRoot is not set: C:\Windows on Windows; on Linux the
// stand-in root that the build puts beside the executable, <folder of the executable>/windows-root.
std::filesystem::path default_system_root();

} // namespace palvane::platform
