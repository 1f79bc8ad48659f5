#include "coreinstall/tree_has_files.h"

#include "platform/file_kind.h"

#include <vector>

namespace palvane::coreinstall {

bool tree_has_files(const std::filesystem::path& folder) {
  // Folders still to list; a work list rather than recursion, so depth costs no stack.
  std::vector<std::filesystem::path> pending{folder};
  while (!pending.empty()) {
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    std::filesystem::directory_iterator entries(current, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
      const std::filesystem::path entry = entries->path();
      switch (platform::entry_kind(entry)) {
      case platform::FileKind::absent: // gone since the listing, or unreadable
        break;
      case platform::FileKind::folder:
        pending.push_back(entry);
        break;
      default:
        return true;
      }
    }
  }
  return false;
}

} // namespace palvane::coreinstall
