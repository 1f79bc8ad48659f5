/*
 * Accepts a page's posted call only when the sender's address has the panel's scheme, host and
 * port and the message carries this run's call key, then takes out the command name and its
 * arguments. Each refusal comes back as a sentence for the caller.
 */
#include "shell/bridge_message.h"

#include "shell/call_key.h"
#include "url/url.h"

namespace palvane::shell {

bool same_origin(std::string_view uri, std::string_view origin) {
  const auto a = url::Url::parse(uri);
  const auto b = url::Url::parse(origin);
  // An address that parses but has no host, or an empty one, is never the same origin.
  return a && b && a->host() && !a->host()->empty() && a->scheme() == b->scheme() &&
         a->host() == b->host() && a->port() == b->port();
}

std::expected<BridgeCall, std::string> accept_bridge_message(std::string_view message_json,
                                                             std::string_view sender_uri,
                                                             std::string_view origin,
                                                             std::string_view key) {
  if (!same_origin(sender_uri, origin)) {
    return std::unexpected(std::string("Call refused: the page is not the panel's own."));
  }
  const auto message = json::parse_strict(message_json);
  const bool has_key =
      message && message->is_object() && message->contains("key") && (*message)["key"].is_string();
  // Text that is not JSON, a message that is not an object, or a key that is not a string all get
  // the same refusal as a wrong key. The key is checked before the command is looked at.
  if (!has_key || !same_call_key((*message)["key"].get_ref<const std::string&>(), key)) {
    return std::unexpected(std::string("Call refused: the call key is wrong."));
  }
  const auto command = message->find("cmd");
  if (command == message->end() || !command->is_string()) {
    return std::unexpected(std::string("Call refused: the call names no command."));
  }
  const auto args = message->find("args");
  // Missing args become an empty object rather than a refusal.
  return BridgeCall{command->get<std::string>(),
                    args == message->end() ? json::Value::object() : *args};
}

} // namespace palvane::shell
