// The agents' configuration readers. The first byte picks the format (odd: TOML as Codex writes
// it, even: JSON as the agents read it), the rest is the file's text. A TOML document converts
// into a value that the strict JSON reader accepts back unchanged, a syntax error's line lies
// within the text, JSON is refused only where the strict reader refuses it too and a text
// without repeated members reads as the strict reader reads it, and no more entries are counted
// than the servers member holds.
#include "agents/mcp_entries.h"
#include "agents/toml_config.h"
#include "fuzz_check.h"

#include "json/strict_json.h"
#include <algorithm>
#include <string>

using palvane::fuzz::check;
namespace agents = palvane::agents;
namespace json = palvane::json;

namespace {

void check_count(const json::Value& document, std::string_view key, std::string_view input) {
  const std::uint64_t count = agents::count_palvane_entries(document, key);
  std::uint64_t members = 0;
  if (document.is_object()) {
    const auto servers = document.find(key);
    if (servers != document.end() && servers->is_object()) {
      members = servers->size();
    }
  }
  check(count <= members, "no more entries than servers", input);
}

void check_toml(std::string_view text) {
  const auto document = agents::parse_toml_config(text);
  if (!document) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    check(document.error().line <= lines, "an error's line lies within the text", text);
    return;
  }
  check(document->is_object(), "a TOML document is a table", text);
  const std::string compact = json::to_compact_text(*document);
  const auto again = json::parse_strict(compact);
  check(again.has_value(), "a converted document is strict JSON", compact);
  // Non-finite floats have no JSON form and come back as null, so compare the texts.
  check(json::to_compact_text(*again) == compact, "a converted document reads back unchanged",
        compact);
  check_count(*document, "mcp_servers", text);
}

void check_json(std::string_view text) {
  const auto document = json::parse_last_member_wins(text);
  const auto strict = json::parse_strict(text);
  if (!document) {
    check(!strict.has_value(), "JSON is refused only where the strict reader refuses it", text);
    return;
  }
  if (strict) {
    check(*strict == *document, "a text without repeated members reads as strictly", text);
  }
  check_count(*document, "mcpServers", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view text = palvane::fuzz::as_text(data + 1, size - 1);
  if ((data[0] & 1) != 0) {
    check_toml(text);
  } else {
    check_json(text);
  }
  return 0;
}
