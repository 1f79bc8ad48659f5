// A message the page posts over the bridge, taken and called as the desktop shell does: the first
// line of the input is the sending page's address, the rest the message. A call reaches a command
// only from the panel's own page with this run's key, and then with the command name and arguments
// the message holds; a command of the bridge's built-ins or of an earlier table hides one of the
// same name further on; every call taken is answered exactly once. A refusal is one of the
// bridge's sentences, a missing command's text, or an argument's "invalid args …" text.
#include "desktop/gtk/page_origin.h"
#include "fuzz_check.h"
#include "shell/bridge.h"
#include "shell/dispatch.h"
#include "text/utf8.h"
#include "url/url.h"

#include <algorithm>
#include <string>
#include <vector>

using palvane::fuzz::check;
namespace json = palvane::json;
namespace shell = palvane::shell;
namespace text = palvane::text;
namespace url = palvane::url;

namespace {

constexpr std::string_view kOrigin = palvane::desktop::gtk::kPageOrigin;
constexpr std::string_view kKey =
    "5be1c70d29a84f63b0e7d41c98a2f6e35d0c7b19e4a86f2d3c50b9e17a4d6f08";

const std::vector<std::string> kRefusals = {
    "Call refused: the page is not the panel's own.",
    "Call refused: the call key is wrong.",
    "Call refused: the call names no command.",
};

// The commands reached in this run, each with the values its body was given.
std::vector<std::pair<std::string, json::Value>> reached;

shell::CommandResult record(std::string_view name, json::Value values) {
  reached.emplace_back(std::string(name), std::move(values));
  return json::Value(std::string(name));
}

// A body that must never run: a built-in or an earlier table has its name.
shell::CommandResult record_hidden(const shell::CommandContext&) {
  return record("hidden", json::Value::array());
}

const std::vector<shell::Command> first_table = {
    shell::make_command("record_text", shell::RunsOn::main_thread,
                        std::tuple{shell::arg::text("name")},
                        [](const shell::CommandContext&, const std::string& name) {
                          return record("record_text", json::Value::array({name}));
                        }),
    shell::make_command("record_mixed", shell::RunsOn::main_thread,
                        std::tuple{shell::arg::yes_no("flag"), shell::arg::unsigned_8("level"),
                                   shell::arg::optional_text("note")},
                        [](const shell::CommandContext&, bool flag, std::uint8_t level,
                           const std::optional<std::string>& note) {
                          return record(
                              "record_mixed",
                              json::Value::array(
                                  {flag, level, note ? json::Value(*note) : json::Value()}));
                        }),
    shell::make_command("plugin:event|listen", shell::RunsOn::main_thread, std::tuple{},
                        record_hidden),
};

const std::vector<shell::Command> later_table = {
    shell::make_command("record_text", shell::RunsOn::main_thread, std::tuple{}, record_hidden),
    shell::make_command(
        "record_late", shell::RunsOn::main_thread, std::tuple{},
        [](const shell::CommandContext&) { return record("record_late", json::Value::array()); }),
};

class QuietApp final : public shell::AppHandle {
public:
  void emit(std::string_view, const json::Value&) override {}
  std::string_view version() const override { return "0.0.0"; }
  void request_exit() override {}
};

bool from_own_page(std::string_view sender) {
  const auto page = url::Url::parse(sender);
  const auto own = url::Url::parse(kOrigin);
  return page && own && page->scheme() == own->scheme() && page->host() == own->host() &&
         !page->port();
}

bool carries_key(const json::Value& message) {
  const auto key = message.find("key");
  return key != message.end() && key->is_string() && *key == kKey;
}

const shell::Command* find_in(const std::vector<shell::Command>& table, std::string_view name) {
  const auto found = std::ranges::find(table, name, &shell::Command::name);
  return found == table.end() ? nullptr : &*found;
}

bool is_built_in(std::string_view name) {
  return name == "plugin:event|listen" || name == "plugin:event|unlisten";
}

// "invalid args `<key>` for command `<name>`: <reason>", for one of the command's keys.
bool is_argument_refusal(std::string_view error, std::string_view name,
                         const std::vector<std::string_view>& keys) {
  return std::ranges::any_of(keys, [&](std::string_view key) {
    const std::string frame =
        "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: ";
    return error.starts_with(frame) && error.size() > frame.size();
  });
}

// The values a table command's body is given for these arguments.
json::Value values_for(std::string_view name, const json::Value& args) {
  if (name == "record_text") {
    return json::Value::array({args.at("name")});
  }
  if (name == "record_mixed") {
    const auto note = args.find("note");
    return json::Value::array(
        {args.at("flag"), args.at("level"), note == args.end() ? json::Value() : *note});
  }
  return json::Value::array();
}

void check_answer(const std::string& name, const json::Value& args,
                  const shell::CommandResult& answer) {
  const std::string_view refusal = answer ? std::string_view() : answer.error();
  if (!answer) {
    check(!refusal.empty() && text::is_valid_utf8(refusal), "a refusal is UTF-8 text", refusal);
  }
  if (is_built_in(name)) {
    check(reached.empty(), "a built-in hides a table command of its name", name);
    check(answer || is_argument_refusal(refusal, name, {"event", "handler", "eventId"}),
          "a built-in refuses only its arguments", refusal);
    return;
  }
  const shell::Command* command = find_in(first_table, name);
  if (command == nullptr) {
    command = find_in(later_table, name);
  }
  if (command == nullptr) {
    check(reached.empty() && !answer && refusal == shell::command_not_found(name),
          "a name no table has is not found", name);
    return;
  }
  if (!answer) {
    check(reached.empty(), "a command whose arguments are refused does not run", name);
    check(is_argument_refusal(refusal, name, command->argument_keys),
          "a table command refuses only its arguments", refusal);
    return;
  }
  check(reached.size() == 1 && reached[0].first == name && *answer == json::Value(name),
        "a call reaches the first command of its name, once", name);
  check(reached[0].second == values_for(name, args), "the command is given the message's arguments",
        json::to_compact_text(args));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = palvane::fuzz::as_text(data, size);
  const std::size_t line_end = input.find('\n');
  const std::string_view sender = input.substr(0, line_end);
  const std::string_view message =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

  const auto call = shell::accept_bridge_message(message, sender, kOrigin, kKey);
  if (!call) {
    check(call.error().ends_with('.'), "a refusal is a sentence", call.error());
    check(std::ranges::find(kRefusals, call.error()) != kRefusals.end(),
          "a refusal is one of the bridge's sentences", call.error());
    return 0;
  }
  check(from_own_page(sender), "a call taken comes from the panel's own page", sender);
  const auto sent = json::parse_strict(message);
  check(sent && sent->is_object() && carries_key(*sent), "a call taken carries this run's key",
        message);
  check(sent->contains("cmd") && sent->at("cmd") == call->command,
        "the call names the message's command", message);
  check(call->args == sent->value("args", json::Value::object()),
        "the call carries the message's arguments", message);

  static shell::TaskRuntime runtime;
  static QuietApp app;
  shell::Bridge bridge(runtime, first_table);
  bridge.add_commands(later_table);
  reached.clear();
  std::vector<shell::CommandResult> answers;
  bridge.call({app}, call->command, call->args,
              [&](shell::CommandResult answer) { answers.push_back(std::move(answer)); });
  check(answers.size() == 1, "a call is answered exactly once", message);
  check_answer(call->command, call->args, answers.front());
  return 0;
}
