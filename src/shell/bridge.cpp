/*
 * Checks and routes the page's calls. accept_bridge_message lets a posted message through only
 * when its sender shares the panel's origin and it presents the run's call key, then takes out the
 * command and its arguments. Bridge::call offers each call first to the built-in event listeners
 * and then to each command table in order, and reply_envelope wraps the result for the page.
 */
#include "shell/bridge.h"

#include "shell/call_key.h"
#include "url/url.h"

#include <algorithm>

namespace palvane::shell {

bool same_origin(std::string_view uri, std::string_view origin) {
  const auto a = url::Url::parse(uri);
  const auto b = url::Url::parse(origin);
  // An address with no host, or an empty one, never matches, even when the origin has none either.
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
  // Text that is not JSON, a message that is not an object, or a key that is not a string all get
  // the same refusal as a wrong key. The key is checked before the command is read at all.
  const bool has_key =
      message && message->is_object() && message->contains("key") && (*message)["key"].is_string();
  if (!has_key || !same_call_key((*message)["key"].get_ref<const std::string&>(), key)) {
    return std::unexpected(std::string("Call refused: the call key is wrong."));
  }
  const auto command = message->find("cmd");
  if (command == message->end() || !command->is_string()) {
    return std::unexpected(std::string("Call refused: the call names no command."));
  }
  const auto args = message->find("args");
  // Missing args become an empty object.
  return BridgeCall{command->get<std::string>(),
                    args == message->end() ? json::Value::object() : *args};
}

json::Value reply_envelope(const CommandResult& result) {
  json::Value envelope = json::Value::object();
  envelope["ok"] = result.has_value();
  if (result) {
    envelope["value"] = *result;
  } else {
    envelope["error"] = result.error();
  }
  return envelope;
}

Bridge::Bridge(TaskRuntime& runtime, std::span<const Command> commands)
    : runtime_(runtime), tables_{commands} {}

void Bridge::add_commands(std::span<const Command> commands) {
  tables_.push_back(commands);
}

void Bridge::call(const CommandContext& context, std::string name, json::Value args,
                  Responder respond) {
  // Listeners answer first, so a table command with the same name as a listener command is never
  // reached.
  if (auto answer = listeners_.handle(name, args)) {
    respond(std::move(*answer));
    return;
  }
  // Tables are searched in the order they were added, and the first one holding the name wins.
  for (const auto table : tables_) {
    const auto found = std::ranges::find(table, std::string_view(name), &Command::name);
    if (found != table.end()) {
      run_command(*found, runtime_, context,
                  {std::move(name), std::move(args), std::move(respond)});
      return;
    }
  }
  respond(std::unexpected(command_not_found(name)));
}

bool Bridge::has_listener(std::string_view event) const {
  return listeners_.has_listener(event);
}

} // namespace palvane::shell
