/*
 * Parses both version texts and compares them with updates::is_newer; nothing when either fails to
 * parse.
 */
#include "selfupdate/newer_version.h"

#include "updates/version.h"

namespace palvane::selfupdate {

std::optional<bool> is_newer_version(std::string_view a, std::string_view b) {
  const auto newer = updates::parse_version(a);
  const auto older = updates::parse_version(b);
  if (!newer || !older) {
    return std::nullopt;
  }
  return updates::is_newer(*newer, *older);
}

} // namespace palvane::selfupdate
