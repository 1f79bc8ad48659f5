/*
 * Replaces the value on a service script's API line and keeps the rest of the script byte for
 * byte. It walks the script line by line, each slice including its newline. It tests each line
 * with names_api and rebuilds the text around the first match with the module path written as a
 * JSON string.
 */
#include "coreinstall/service_api_rewrite.h"

#include "coreinstall/core_service.h"
#include "coreinstall/service_script.h"
#include "platform/path_text.h"
#include "text/unicode.h"

#include "json/strict_json.h"

namespace palvane::coreinstall {

namespace {

// A last line without a newline gets no line ending, so the rewrite never adds one at the end of
// the script.
std::string_view line_ending(std::string_view line) {
  if (line.ends_with("\r\n")) {
    return "\r\n";
  }
  if (line.ends_with('\n')) {
    return "\n";
  }
  return "";
}

// As the script's reader sees the line.
bool names_api(std::string_view line) {
  return text::trim_white_space(line).starts_with(kApiLineStart);
}

} // namespace

std::expected<std::string, std::string> rewrite_service_api(std::string_view script,
                                                            const std::filesystem::path& module) {
  std::size_t start = 0;
  while (start < script.size()) {
    const std::size_t feed = script.find('\n', start);
    // end is one past the newline, so each slice includes it, and a script that ends in a newline
    // yields no empty last line.
    const std::size_t end = feed == std::string_view::npos ? script.size() : feed + 1;
    const std::string_view line = script.substr(start, end - start);
    if (names_api(line)) {
      std::string rewritten(script.substr(0, start));
      rewritten += kApiLineStart;
      rewritten += json::to_compact_text(json::Value(platform::display_text(module)));
      rewritten += ';';
      rewritten += line_ending(line);
      rewritten += script.substr(end);
      return rewritten;
    }
    start = end;
  }
  return std::unexpected(std::string(kScriptNamesNoApi));
}

} // namespace palvane::coreinstall
