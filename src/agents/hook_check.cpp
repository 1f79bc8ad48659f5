/*
 * Reports whether a settings file's hook for one event mentions the product. It reads the file as
 * UTF-8, parses it as JSON and searches only the compact text of that event's entry. Each failure
 * along the way maps to its own fixed message.
 */
#include "agents/hook_check.h"

#include "agents/config_text.h"
#include "agents/product_mention.h"

#include "json/strict_json.h"

namespace palvane::agents {

std::string check_hook(const std::filesystem::path& file, std::string_view event) {
  const auto text = read_utf8_file(file);
  if (!text) {
    return text.error() == ReadProblem::missing ? "No user hook configuration"
                                                : "Configuration unreadable";
  }
  // Read as the agent reads its settings: the last of a repeated member counts.
  const auto document = json::parse_last_member_wins(*text);
  if (!document) {
    return "Configuration invalid";
  }
  // A document that is not an object, has no "hooks" object, or has no entry for the event leaves
  // hook null, which ends in "No Palvane reference found".
  const json::Value* hook = nullptr;
  if (document->is_object()) {
    const auto hooks = document->find("hooks");
    if (hooks != document->end() && hooks->is_object()) {
      const auto found = hooks->find(event);
      if (found != hooks->end()) {
        hook = &*found;
      }
    }
  }
  // The whole entry is searched as compact text, so a mention in any nested key or string counts.
  if (hook != nullptr && mentions_palvane(json::to_compact_text(*hook))) {
    return "Reference found (not executed)";
  }
  return "No Palvane reference found";
}

} // namespace palvane::agents
