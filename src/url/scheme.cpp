/*
 * Maps the special schemes to their default ports; a scheme is special when it is "file" or has a
 * default port. The comparisons are exact and case-sensitive, and the parser stores schemes in
 * lower case.
 */
#include "url/scheme.h"

namespace palvane::url {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "file" || default_port(scheme).has_value();
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  if (scheme == "ftp") {
    return 21;
  }
  return std::nullopt;
}

} // namespace palvane::url
