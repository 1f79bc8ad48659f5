#include "agents/toml_key_depth.h"

#include <algorithm>

namespace palvane::agents {

namespace {

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Whether a multi-line string (three quotes of the same kind) starts at `start`.
bool opens_multi_line(std::string_view text, std::size_t start) {
  return start + 2 < text.size() && text[start + 1] == text[start] &&
         text[start + 2] == text[start];
}

// The offset just past a string that starts at `start` with `quote`. A single-line string that
// is not closed ends at the line's end, where the reader stops anyway.
std::size_t skip_string(std::string_view text, std::size_t start, char quote) {
  const bool escapes = quote == '"';
  if (opens_multi_line(text, start)) {
    std::size_t i = start + 3;
    while (i < text.size()) {
      if (escapes && text[i] == '\\') {
        i += 2;
      } else if (text[i] == quote && opens_multi_line(text, i)) {
        i += 3;
        // Up to two more quotes belong to the string's content.
        for (int extra = 0; extra < 2 && i < text.size() && text[i] == quote; ++extra) {
          ++i;
        }
        return i;
      } else {
        ++i;
      }
    }
    return text.size();
  }
  std::size_t i = start + 1;
  while (i < text.size() && text[i] != '\n') {
    if (escapes && text[i] == '\\') {
      i += 2;
    } else if (text[i] == quote) {
      return i + 1;
    } else {
      ++i;
    }
  }
  return std::min(i, text.size());
}

} // namespace

std::optional<std::size_t> find_overlong_toml_key(std::string_view text) {
  // Dots seen since the last character that no key can hold; quoted parts ("a"."b") and the
  // blanks around dots keep a key going.
  std::size_t dots = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      const auto end = text.find('\n', i);
      i = end == text.npos ? text.size() : end;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multi_line = opens_multi_line(text, i);
      i = skip_string(text, i, c);
      if (multi_line) {
        dots = 0; // never part of a key
      }
      continue;
    }
    if (c == '.') {
      if (++dots >= max_toml_key_parts) {
        return i;
      }
    } else if (!is_bare_key_char(c) && c != ' ' && c != '\t') {
      dots = 0;
    }
    ++i;
  }
  return std::nullopt;
}

} // namespace palvane::agents
