#pragma once

#include "shell/dispatch.h"
#include "shell/event_listeners.h"

#include "json/strict_json.h"
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::shell {

// One call as the page's bridge posts it: {"key": text, "cmd": text, "args": value}.
struct BridgeCall {
  std::string command;
  json::Value args;
};

// Whether `uri` has the same scheme, host and port as `origin` (itself any URL of that origin).
bool same_origin(std::string_view uri, std::string_view origin);

// Takes a posted message only from a page of the panel's origin (`sender_uri` is the address of
// the page that posted it) that presents this run's key. The error is the refusal the caller
// gets; the call is then not looked at further.
std::expected<BridgeCall, std::string> accept_bridge_message(std::string_view message_json,
                                                             std::string_view sender_uri,
                                                             std::string_view origin,
                                                             std::string_view key);

// The page's answer as the bridge carries it: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
json::Value reply_envelope(const CommandResult& result);

// The page's calls, whichever shell or driver carries them: the built-in event commands first,
// then the command tables in the order they were given. A name none of them has is answered
// with command_not_found().
class Bridge {
public:
  Bridge(TaskRuntime& runtime, std::span<const Command> commands);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Commands consulted after those already given; the table must outlive the bridge.
  void add_commands(std::span<const Command> commands);

  // Answers through `respond` exactly once, at once or later from a task.
  void call(const CommandContext& context, std::string name, json::Value args, Responder respond);

  // Whether the page listens to `event`, so that it is worth sending.
  bool has_listener(std::string_view event) const;

private:
  TaskRuntime& runtime_;
  std::vector<std::span<const Command>> tables_;
  EventListeners listeners_;
};

} // namespace palvane::shell
