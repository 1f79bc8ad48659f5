#pragma once

#include <filesystem>
#include <vector>

namespace palvane::coreinstall {

// Every link (symbolic link, junction or other name-surrogate) in the folder's tree, found
// without following any; folders that cannot be listed are passed over.
std::vector<std::filesystem::path> links_below(const std::filesystem::path& folder);

} // namespace palvane::coreinstall
