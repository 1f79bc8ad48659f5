#pragma once

#include <filesystem>

namespace palvane::selfupdate {

// Beside the running executable: the downloaded copy before the swap, and the replaced one after
// it. The extension after the file name's last "." gives way ("Companion.EXE" gives
// "Companion.exe.new"); a name without one gains it ("palvane-companion.exe.new").
std::filesystem::path new_path_of(const std::filesystem::path& executable);
std::filesystem::path old_path_of(const std::filesystem::path& executable);

} // namespace palvane::selfupdate
