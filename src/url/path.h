#pragma once

#include "url/record.h"

#include <string_view>

namespace palvane::url {

// An ASCII letter followed by ":" or "|".
bool is_windows_drive_letter(std::string_view text);

// An ASCII letter followed by ":".
bool is_normalized_windows_drive_letter(std::string_view text);

// A drive letter that is the whole text or is followed by "/", "\", "?" or "#".
bool starts_with_windows_drive_letter(std::string_view text);

// "." or "%2e" (any case).
bool is_single_dot_segment(std::string_view segment);

// "..", ".%2e", "%2e." or "%2e%2e" (any case).
bool is_double_dot_segment(std::string_view segment);

// Drops the last segment, except a lone drive letter of a file URL.
void shorten_path(UrlRecord& url);

} // namespace palvane::url
