#include "agents/mcp_entries.h"

#include "agents/product_mention.h"

namespace palvane::agents {

namespace {

// The entry's member, or nullptr when the entry is no object or lacks it.
const json::Value* member(const json::Value& entry, std::string_view name) {
  if (!entry.is_object()) {
    return nullptr;
  }
  const auto found = entry.find(name);
  return found == entry.end() ? nullptr : &*found;
}

bool refers_to_palvane(const std::string& name, const json::Value& entry) {
  if (mentions_palvane(name)) {
    return true;
  }
  // The command test is exact: the executable's own name, not the product word.
  const json::Value* command = member(entry, "command");
  return command != nullptr && command->is_string() &&
         command->get_ref<const std::string&>().find("palvane-mcp") != std::string::npos;
}

bool switched_off(const json::Value& entry) {
  const json::Value* enabled = member(entry, "enabled");
  const json::Value* disabled = member(entry, "disabled");
  return (enabled != nullptr && enabled->is_boolean() && !enabled->get<bool>()) ||
         (disabled != nullptr && disabled->is_boolean() && disabled->get<bool>());
}

} // namespace

std::uint64_t count_palvane_entries(const json::Value& document, std::string_view key) {
  const json::Value* servers = member(document, key);
  if (servers == nullptr || !servers->is_object()) {
    return 0;
  }
  std::uint64_t count = 0;
  for (const auto& [name, entry] : servers->items()) {
    if (refers_to_palvane(name, entry) && !switched_off(entry)) {
      ++count;
    }
  }
  return count;
}

} // namespace palvane::agents
