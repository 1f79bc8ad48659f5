/*
 * Keeps the page's event subscriptions as a map from a shell-issued id to the event name, guarded
 * by one mutex. handle() routes the two built-in names to listen() and unlisten(), which validate
 * the event name and the numeric id before touching the map under the lock. has_listener() scans
 * the map for any entry with a given name. Ids start at 1 and rise by one per successful listen.
 */
#include "shell/event_listeners.h"

#include <algorithm>
#include <fmt/format.h>

namespace palvane::shell {

namespace {

constexpr std::string_view kListen = "plugin:event|listen";
constexpr std::string_view kUnlisten = "plugin:event|unlisten";

// A non-negative whole number under the argument's key, as the page's callback and
// subscription ids are.
std::expected<std::uint64_t, std::string> read_id(std::string_view command, std::string_view key,
                                                  const json::Value& args) {
  const auto invalid = [&](std::string_view reason) {
    return std::unexpected(
        fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
  };
  // find runs only on an object; for any other JSON type found is end(), so both cases take the
  // missing-key branch.
  const auto found = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || found == args.end()) {
    return invalid(fmt::format("command {} missing required key {}", command, key));
  }
  // A signed number is read as int64 first so a negative one is caught before conversion; for
  // example 7 passes while -1 and 2.5 fail.
  const bool whole = found->is_number_unsigned() ||
                     (found->is_number_integer() && found->get<std::int64_t>() >= 0);
  if (!whole) {
    return invalid(fmt::format("invalid type: {}, expected a non-negative integer",
                               json::to_compact_text(*found)));
  }
  return found->get<std::uint64_t>();
}

// Event names are short words, as the shell's other hosts require too.
bool valid_event_name(std::string_view name) {
  // Checked byte by byte against ASCII ranges, so "panel:shown" passes while "panel shown" fails
  // on the space, as does any non-ASCII letter.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::expected<std::string, std::string> read_event(std::string_view command,
                                                   const json::Value& args) {
  auto event = read_argument(command, args, arg::text("event"));
  if (!event) {
    return event;
  }
  if (!valid_event_name(*event)) {
    return std::unexpected(fmt::format(
        "invalid args `event` for command `{}`: Event name must include only alphanumeric "
        "characters, `-`, `/`, `:` and `_`.",
        command));
  }
  return event;
}

} // namespace

std::optional<CommandResult> EventListeners::handle(std::string_view name,
                                                    const json::Value& args) {
  if (name == kListen) {
    return listen(args);
  }
  if (name == kUnlisten) {
    return unlisten(args);
  }
  return std::nullopt;
}

CommandResult EventListeners::listen(const json::Value& args) {
  auto event = read_event(kListen, args);
  if (!event) {
    return std::unexpected(std::move(event.error()));
  }
  // The handler names the page's own callback; the page calls it, so only its form is checked.
  if (auto handler = read_id(kListen, "handler", args); !handler) {
    return std::unexpected(std::move(handler.error()));
  }
  std::lock_guard lock(mutex_);
  // The increment happens under the same lock as the insert, so concurrent listens get distinct
  // ids.
  const std::uint64_t id = ++last_id_;
  events_by_id_.emplace(id, std::move(*event));
  return json::Value(id);
}

CommandResult EventListeners::unlisten(const json::Value& args) {
  auto event = read_event(kUnlisten, args);
  if (!event) {
    return std::unexpected(std::move(event.error()));
  }
  auto id = read_id(kUnlisten, "eventId", args);
  if (!id) {
    return std::unexpected(std::move(id.error()));
  }
  std::lock_guard lock(mutex_);
  // Erases only when the id exists and was made for this same event name; an unknown id or a
  // different name changes nothing and still answers null, so a repeated unlisten does not fail.
  if (const auto found = events_by_id_.find(*id);
      found != events_by_id_.end() && found->second == *event) {
    events_by_id_.erase(found);
  }
  return json::Value(nullptr);
}

bool EventListeners::has_listener(std::string_view event) const {
  std::lock_guard lock(mutex_);
  // A linear scan over every subscription, because the map is keyed by id, not by event name.
  return std::ranges::any_of(events_by_id_,
                             [&](const auto& entry) { return entry.second == event; });
}

} // namespace palvane::shell
