#pragma once

#include "shell/command.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::shell {

// The page's subscriptions to native events, kept by the shell for its two built-in commands:
//   "plugin:event|listen"   {event, target, handler} -> the new subscription's eventId
//   "plugin:event|unlisten" {event, eventId}         -> null (also for an id that is gone)
// The page delivers an event to its own handlers; the shell only needs to know whether anyone
// listens. Safe to use from any thread.
class EventListeners {
public:
  // Answers a built-in command, or nothing when `name` is none of them.
  std::optional<CommandResult> handle(std::string_view name, const json::Value& args);

  bool has_listener(std::string_view event) const;

private:
  CommandResult listen(const json::Value& args);
  CommandResult unlisten(const json::Value& args);

  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::string> events_by_id_;
  std::uint64_t last_id_ = 0;
};

} // namespace palvane::shell
