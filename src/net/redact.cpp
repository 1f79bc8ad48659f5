#include "net/redact.h"

namespace palvane::net {

namespace {

bool ends_authority(char c) {
  return c == '/' || c == '?' || c == '#' || c == '\\' || c == ' ' || c == '\t' || c == '\r' ||
         c == '\n';
}

} // namespace

std::string without_credentials(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t done = 0;
  for (auto marker = text.find("://"); marker != std::string_view::npos;
       marker = text.find("://", done)) {
    std::size_t authority = marker + 3;
    std::size_t end = authority;
    while (end < text.size() && !ends_authority(text[end])) {
      ++end;
    }
    // The host follows the last "@": a password may hold an unescaped "@" of its own.
    auto at = text.substr(authority, end - authority).rfind('@');
    result.append(text.substr(done, authority - done));
    done = at == std::string_view::npos ? authority : authority + at + 1;
  }
  result.append(text.substr(done));
  return result;
}

} // namespace palvane::net
