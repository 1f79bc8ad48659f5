#pragma once

#include "json/strict_json.h"
#include <expected>
#include <string>
#include <string_view>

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

} // namespace palvane::shell
