// palvane-invoke CMD 'JSON-ARGS'
// palvane-invoke --parallel '[["CMD", {ARGS}, DELAY-MS?], …]'
// palvane-invoke --list
// Before the command: --running-version V, the version the commands take as the running one
// (the program's own by default); --node-dist-base URL, where the commands download a Node.js
// runtime from (the build's setting by default). Each may be given once, in either order.
//
// With --parallel, a call with a delay starts that many milliseconds after the driver, so a
// test knows which call comes first. After either form, each "--then CMD 'JSON-ARGS'" runs once
// every call before it has answered, in the same process, so that what one call leaves in the
// process (a busy flag) is seen by the next.
//
// Prints every event a command sends as {"event":…,"payload":…} and every answer as
// {"ok":true,"value":…} or {"ok":false,"error":"…"}, one JSON line each; with --parallel the
// calls run at once and each answer carries the call's "index". Exits 0 when every call
// succeeded or a command asked the application to end, 1 when one was rejected, 2 on a usage
// error. --list prints the table's command names with their argument keys as one JSON line,
// [{"name":…,"args":[…]}, …], for the page's tests to hold its own list against.
#include "config/identity.h"
#include "shell/bridge.h"
#include "shell/command_table.h"

#include "json/strict_json.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using palvane::json::Value;

class PrintingApp final : public palvane::shell::AppHandle {
public:
  explicit PrintingApp(std::string version) : version_(std::move(version)) {}

  void emit(std::string_view event, const Value& payload) override {
    Value line = Value::object();
    line["event"] = std::string(event);
    line["payload"] = payload;
    print(line);
  }

  std::string_view version() const override { return version_; }
  // The driver ends once every answer is printed, as the program would once its work is done.
  void request_exit() override { exit_requested_ = true; }
  bool exit_requested() const { return exit_requested_; }

  void print(const Value& line) {
    std::lock_guard lock(mutex_);
    std::puts(palvane::json::to_compact_text(line).c_str());
    std::fflush(stdout);
  }

private:
  const std::string version_;
  std::atomic<bool> exit_requested_ = false;
  std::mutex mutex_;
};

struct Call {
  std::string name;
  Value args;
  std::chrono::milliseconds delay{0};
};

// Counts the answers printed, so that a later call can wait for the earlier ones.
class AnswerCount {
public:
  void add() {
    {
      const std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  void wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

struct Plan {
  std::vector<Call> calls; // of the first form, started together with --parallel
  std::vector<Call> then;  // each after every call before it answered
};

int usage(const char* problem) {
  std::fprintf(stderr,
               "palvane-invoke: %s\nusage: palvane-invoke CMD 'JSON-ARGS'\n"
               "       palvane-invoke --parallel '[[\"CMD\", {ARGS}, DELAY-MS?], ...]'\n"
               "       palvane-invoke --list\n"
               "       (--running-version V and --node-dist-base URL may come first;\n"
               "        --then CMD 'JSON-ARGS' may follow, any number of times)\n",
               problem);
  return 2;
}

std::optional<Call> read_call(const char* name, const char* json_args) {
  auto args = palvane::json::parse_strict(json_args);
  if (!args || !args->is_object()) {
    return std::nullopt;
  }
  return Call{name, *args};
}

std::optional<std::vector<Call>> read_calls(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--parallel") {
    auto list = palvane::json::parse_strict(argv[2]);
    if (!list || !list->is_array()) {
      return std::nullopt;
    }
    std::vector<Call> calls;
    for (const Value& item : *list) {
      if (!item.is_array() || item.size() < 2 || item.size() > 3 || !item[0].is_string() ||
          !item[1].is_object()) {
        return std::nullopt;
      }
      Call call{item[0].get<std::string>(), item[1]};
      if (item.size() == 3) {
        if (!item[2].is_number_unsigned() || item[2].get<std::uint64_t>() > UINT32_MAX) {
          return std::nullopt;
        }
        call.delay = std::chrono::milliseconds(item[2].get<std::uint64_t>());
      }
      calls.push_back(std::move(call));
    }
    return calls;
  }
  if (argc == 3) {
    auto call = read_call(argv[1], argv[2]);
    if (!call) {
      return std::nullopt;
    }
    return std::vector<Call>{std::move(*call)};
  }
  return std::nullopt;
}

// The first form in argv[1..2], then the --then triples.
std::optional<Plan> read_plan(int argc, char** argv) {
  if (argc < 3 || (argc - 3) % 3 != 0) {
    return std::nullopt;
  }
  auto calls = read_calls(3, argv);
  if (!calls) {
    return std::nullopt;
  }
  Plan plan{std::move(*calls), {}};
  for (int at = 3; at < argc; at += 3) {
    auto call = std::string_view(argv[at]) == "--then" ? read_call(argv[at + 1], argv[at + 2])
                                                       : std::nullopt;
    if (!call) {
      return std::nullopt;
    }
    plan.then.push_back(std::move(*call));
  }
  return plan;
}

int print_command_list() {
  Value list = Value::array();
  for (const palvane::shell::Command& command : palvane::shell::command_table()) {
    Value keys = Value::array();
    for (const std::string_view key : command.argument_keys) {
      keys.push_back(std::string(key));
    }
    Value entry = Value::object();
    entry["name"] = std::string(command.name);
    entry["args"] = std::move(keys);
    list.push_back(std::move(entry));
  }
  std::puts(palvane::json::to_compact_text(list).c_str());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<std::string> running_version;
  std::optional<std::string> node_dist_base;
  while (argc >= 3) {
    const std::string_view option = argv[1];
    if (option == "--running-version" && !running_version) {
      running_version = argv[2];
    } else if (option == "--node-dist-base" && !node_dist_base) {
      node_dist_base = argv[2];
    } else {
      break;
    }
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    return print_command_list();
  }
  auto plan = read_plan(argc, argv);
  if (!plan) {
    return usage("expected a command and a JSON object, --parallel and a JSON list of pairs, or "
                 "--list, each form followed by --then triples only");
  }
  const bool numbered = std::string_view(argv[1]) == "--parallel" || !plan->then.empty();

  PrintingApp app(running_version.value_or(std::string(palvane::config::version)));
  std::atomic<bool> all_ok = true;
  AnswerCount answered;
  {
    palvane::shell::TaskRuntime runtime;
    palvane::shell::Bridge bridge(runtime, palvane::shell::command_table());
    palvane::shell::CommandContext context{app};
    if (node_dist_base) {
      context.node_dist_base = *node_dist_base;
    }
    const auto start = [&](Call& call, std::size_t index) {
      const auto answer = [&app, &all_ok, &answered, numbered,
                           index](palvane::shell::CommandResult result) {
        Value line = Value::object();
        if (numbered) {
          line["index"] = index;
        }
        if (!result) {
          all_ok = false;
        }
        line.update(palvane::shell::reply_envelope(result));
        app.print(line);
        answered.add();
      };
      bridge.call(context, std::move(call.name), std::move(call.args), answer);
    };
    // Calls start in the order of their delays, each at its time after the driver's start.
    std::vector<std::size_t> order(plan->calls.size());
    for (std::size_t index = 0; index < order.size(); ++index) {
      order[index] = index;
    }
    std::ranges::stable_sort(order, {},
                             [&](std::size_t index) { return plan->calls[index].delay; });
    const auto started = std::chrono::steady_clock::now();
    for (const std::size_t index : order) {
      std::this_thread::sleep_until(started + plan->calls[index].delay);
      start(plan->calls[index], index);
    }
    std::size_t index = plan->calls.size();
    for (Call& call : plan->then) {
      answered.wait_for(index);
      start(call, index++);
    }
  } // the runtime waits for every task here
  return all_ok || app.exit_requested() ? 0 : 1;
}
