#pragma once

#include <filesystem>

namespace palvane::coreinstall {

// Whether anything but real folders lies in the folder's tree: a file of any kind, a symbolic
// link or a junction counts at once, without being followed. A folder that cannot be listed, and
// entries that cannot be read, count as empty.
bool tree_has_files(const std::filesystem::path& folder);

} // namespace palvane::coreinstall
