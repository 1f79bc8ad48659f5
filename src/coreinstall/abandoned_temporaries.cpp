/*
 * Sweeps a folder for temporaries whose writers have gone, and recognizes the dotted ".partial"
 * names used for them.
 */
#include "coreinstall/abandoned_temporaries.h"

#include "platform/file_tree.h"
#include "platform/writer_claim.h"

#include <system_error>
#include <vector>

namespace palvane::coreinstall {

void remove_abandoned_temporaries(const std::filesystem::path& folder,
                                  const TemporaryName& is_temporary) {
  // All names are collected before anything is removed, so the removals do not disturb the
  // directory listing. An iteration error quietly ends the listing.
  std::vector<std::filesystem::path> picked;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (is_temporary(entry->path().filename().native())) {
      picked.push_back(entry->path());
    }
  }
  for (const std::filesystem::path& path : picked) {
    // The claim stays held until remove_tree has returned, because its scope ends after that call.
    if (const auto claim = platform::claim_entry(path)) {
      (void)platform::remove_tree(path);
    }
  }
}

bool is_dot_partial(std::string_view name) {
  constexpr std::string_view suffix = ".partial";
  // Needs at least one character between the leading dot and the suffix: ".partial" and
  // "..partial" are refused, while ".a.partial" (10 characters) passes.
  return name.size() > suffix.size() + 1 && name.starts_with('.') && name.ends_with(suffix);
}

} // namespace palvane::coreinstall
