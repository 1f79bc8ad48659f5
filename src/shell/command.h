#pragma once

#include "config/build_settings.h"
#include "shell/app_handle.h"
#include "shell/arguments.h"
#include "shell/window.h"

#include "json/strict_json.h"
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace palvane::shell {

// A command's answer: its value, or the sentence the page shows.
using CommandResult = std::expected<json::Value, std::string>;

// What the shell supplies beside the JSON arguments.
struct CommandContext {
  AppHandle& app;
  // The window of the page that made the call; none for a headless caller such as palvane-invoke.
  Window* window = nullptr;
  // Where a Node.js runtime is downloaded from when none on this PC fits; the build's setting,
  // which only the headless driver points elsewhere.
  std::string_view node_dist_base = config::node_dist_base;
};

enum class RunsOn {
  main_thread, // inside the dispatch call, on the event loop: window work only, never a wait
  task,        // as a task of its own on the shared task runtime
};

struct Command {
  std::string_view name;
  RunsOn runs_on;
  // The keys of its arguments, in the order they are read.
  std::vector<std::string_view> argument_keys;
  // Reads the call's JSON arguments and, when they all are valid, runs the body with them.
  std::function<CommandResult(const json::Value& args, const CommandContext&)> run;
};

// A command whose body takes the context and then the value of each argument, in their order.
template <typename... T, typename Body>
Command make_command(std::string_view name, RunsOn runs_on, std::tuple<Arg<T>...> args, Body body) {
  static_assert(
      std::is_invocable_r_v<CommandResult, const Body&, const CommandContext&, const T&...>,
      "the body takes the context and then one value per argument, of the argument's type");
  std::vector<std::string_view> keys = std::apply(
      [](const Arg<T>&... spec) { return std::vector<std::string_view>{spec.key...}; }, args);
  return {name, runs_on, std::move(keys),
          [name, args = std::move(args), body = std::move(body)](
              const json::Value& call_args, const CommandContext& context) -> CommandResult {
            auto values = std::apply(
                [&](const Arg<T>&... spec) { return read_arguments(name, call_args, spec...); },
                args);
            if (!values) {
              return std::unexpected(std::move(values.error()));
            }
            return std::apply([&](const T&... value) { return body(context, value...); }, *values);
          }};
}

} // namespace palvane::shell
