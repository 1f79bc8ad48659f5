/*
 * Recognises Windows drive letters and dot segments in URL path text. It also removes the last
 * path segment, but keeps a file URL's lone drive letter. The parser calls these functions while
 * it builds segments.
 */
#include "url/path.h"

namespace palvane::url {
namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Matches only a whole three-byte "%2e" or "%2E".
bool is_encoded_dot(std::string_view text) {
  return text.size() == 3 && text[0] == '%' && text[1] == '2' && (text[2] == 'e' || text[2] == 'E');
}

bool is_dot(std::string_view text) {
  return text == "." || is_encoded_dot(text);
}

} // namespace

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // "C:/x" and "C:" match; "C:x" does not.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) {
    return false;
  }
  if (text.size() == 2) {
    return true;
  }
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view segment) {
  return is_dot(segment);
}

bool is_double_dot_segment(std::string_view segment) {
  // A double dot is "." or "%2e" followed by a single dot, as in ".%2E". "..." fails because its
  // tail ".." is not a single dot.
  if (segment.starts_with('.')) {
    return is_dot(segment.substr(1));
  }
  if (segment.size() > 3 && is_encoded_dot(segment.substr(0, 3))) {
    return is_dot(segment.substr(3));
  }
  return false;
}

void shorten_path(UrlRecord& url) {
  auto& segments = url.segments();
  if (url.scheme == "file" && segments.size() == 1 &&
      is_normalized_windows_drive_letter(segments[0])) {
    return;
  }
  // Shortening an empty path does nothing.
  if (!segments.empty()) {
    segments.pop_back();
  }
}

} // namespace palvane::url
