/*
 * Turns a Handover into one compact JSON object and back. read_handover_message accepts only an
 * object with an "arguments" array and a "folder" entry, each value a string without NUL. It
 * ignores other keys and answers nothing for anything else, so one bad value rejects the whole
 * message.
 */
#include "platform/handover_message.h"

#include "json/strict_json.h"

namespace palvane::platform {

namespace {

// Answers the string, or nothing when the value is not a JSON string or holds a NUL byte.
std::optional<std::string> read_text(const json::Value& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  auto text = value.get<std::string>();
  if (text.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return text;
}

} // namespace

std::string handover_message(const Handover& handover) {
  json::Value message = json::Value::object();
  message["arguments"] = handover.arguments;
  message["folder"] = handover.working_folder;
  return json::to_compact_text(message);
}

std::optional<Handover> read_handover_message(std::string_view message) {
  const auto value = json::parse_strict(message);
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  const auto arguments = value->find("arguments");
  const auto folder = value->find("folder");
  // An empty arguments array passes this check and gives a hand-over with no arguments.
  if (arguments == value->end() || !arguments->is_array() || folder == value->end()) {
    return std::nullopt;
  }
  Handover handover;
  for (const auto& argument : *arguments) {
    auto text = read_text(argument);
    if (!text) {
      return std::nullopt;
    }
    handover.arguments.push_back(std::move(*text));
  }
  auto working_folder = read_text(*folder);
  if (!working_folder) {
    return std::nullopt;
  }
  handover.working_folder = std::move(*working_folder);
  return handover;
}

} // namespace palvane::platform
