/*
 * Checks the shape of a Node.js version text and finds a file's checksum in a SHASUMS256.txt-style
 * list, using only string rules.
 */
#include "coreinstall/node_release_text.h"

#include "text/unicode.h"
#include "updates/checksum_text.h"

#include <algorithm>

namespace palvane::coreinstall {

namespace {

bool is_version_part(std::string_view part) {
  return !part.empty() && part.size() <= 4 &&
         std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool is_node_version(std::string_view text) {
  if (!text.starts_with('v')) {
    return false;
  }
  text.remove_prefix(1);
  // The first two parts end at a dot and the third runs to the end. So "v1.2" fails for lack of a
  // second dot, and "v1.2.3-rc" fails because "3-rc" is not digits.
  for (int part = 0; part < 3; ++part) {
    const std::size_t dot = part < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos || !is_version_part(text.substr(0, dot))) {
      return false;
    }
    // For the third part, dot equals the size, and min keeps the removal within the text.
    text.remove_prefix(std::min(dot + 1, text.size()));
  }
  return true;
}

std::optional<std::string> find_node_checksum(std::string_view list, std::string_view file_name) {
  while (!list.empty()) {
    // A last line with no line feed gives npos and is taken whole. A trailing carriage return is
    // trimmed next.
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    const auto fields = text::split_at_white_space(line);
    if (fields.size() >= 2 && fields[1] == file_name &&
        fields[0].size() == updates::Sha256Hex::kLength && updates::is_hex_text(fields[0])) {
      std::string checksum(fields[0]);
      std::ranges::transform(checksum, checksum.begin(), [](char c) {
        // Adding 32 maps 'A'..'F' to 'a'..'f'. Digits and lower-case letters pass unchanged.
        return c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c;
      });
      return checksum;
    }
  }
  return std::nullopt;
}

} // namespace palvane::coreinstall
