/*
 * Walks a folder tree depth first and collects each entry that platform::entry_kind reports as a
 * link or another kind of reparse point. It descends only into entries reported as folders, so no
 * link is ever entered.
 */
#include "coreinstall/links_below.h"

#include "platform/file_kind.h"

#include <system_error>

namespace palvane::coreinstall {

namespace {

void collect_links(const std::filesystem::path& folder, std::vector<std::filesystem::path>& links) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // An error when opening the folder or moving to the next entry ends this folder's listing
  // quietly. What was collected so far is kept, and the parent's walk goes on.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& entry = entries->path();
    switch (platform::entry_kind(entry)) {
    case platform::FileKind::link:
    case platform::FileKind::other: // another kind of reparse point counts as well
      links.push_back(entry);
      break;
    case platform::FileKind::folder:
      collect_links(entry, links);
      break;
    default:
      break;
    }
  }
}

} // namespace

std::vector<std::filesystem::path> links_below(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> links;
  collect_links(folder, links);
  return links;
}

} // namespace palvane::coreinstall
