// Probes 50 cabinets at once through the real command table and dispatcher (cabinet_snapshot,
// each reading its saved credential from a private keyring first) and compares the wall time
// with that of one probe alone. Every cabinet is a listener of the fake Core that answers
// /health after 200 ms, so with a task runtime that runs the calls side by side the ratio is
// close to 1; calls queued behind one another would make it approach 50. The same 50 calls
// against a fake Core that answers at once show what is left: the work that the single-threaded
// fake Core and the keyring daemon do one request at a time.
#include "shell/command_table.h"
#include "shell/dispatch.h"
#include "support/fake_core.h"
#include "support/keyring_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using palvane::json::Value;
constexpr std::size_t cabinets = 50;
constexpr int rounds = 5;
constexpr int health_delay_ms = 200;

class SilentApp final : public palvane::shell::AppHandle {
public:
  void emit(std::string_view, const Value&) override {}
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
};

// Starts one cabinet_snapshot per address at once and waits for every answer; milliseconds.
double probe_all(palvane::shell::TaskRuntime& runtime, const std::vector<std::string>& addresses,
                 int& failures) {
  SilentApp app;
  std::vector<std::promise<palvane::shell::CommandResult>> answered(addresses.size());
  const auto started = Clock::now();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    Value args = {{"id", "bench-" + std::to_string(i)}, {"endpoint", addresses[i]}};
    palvane::shell::dispatch_command(palvane::shell::command_table(), runtime, {app},
                                     {"cabinet_snapshot", std::move(args),
                                      [&answer = answered[i]](palvane::shell::CommandResult r) {
                                        answer.set_value(std::move(r));
                                      }});
  }
  for (auto& answer : answered) {
    const auto result = answer.get_future().get();
    if (!result || !(*result)["ok"].get<bool>()) {
      ++failures;
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main() {
  palvane::testing::use_private_keyring();
  palvane::testing::FakeCore core(Value{{"faults", {{"health", {{"delayMs", health_delay_ms}}}}}},
                                  cabinets);
  std::vector<std::string> all;
  for (std::size_t i = 0; i < cabinets; ++i) {
    all.push_back(core.address(i));
  }
  const std::vector<std::string> one = {all.front()};

  palvane::shell::TaskRuntime runtime;
  int failures = 0;
  probe_all(runtime, all, failures); // warm every path (and the runtime's workers) once
  std::vector<double> single, parallel;
  for (int round = 0; round < rounds; ++round) {
    single.push_back(probe_all(runtime, one, failures));
    parallel.push_back(probe_all(runtime, all, failures));
  }

  core.configure(Value{{"faults", Value::object()}});
  std::vector<double> undelayed;
  for (int round = 0; round < rounds; ++round) {
    undelayed.push_back(probe_all(runtime, all, failures));
  }

  const double alone = median(single);
  const double together = median(parallel);
  std::printf("cabinet_snapshot through the dispatcher, /health answering after %d ms, "
              "median of %d rounds\n",
              health_delay_ms, rounds);
  std::printf("  one cabinet:              %8.1f ms\n", alone);
  std::printf("  %zu cabinets at once:      %8.1f ms\n", cabinets, together);
  std::printf("  ratio all/one:            %8.2f\n", together / alone);
  std::printf("  %zu at once, no delay:     %8.1f ms (serial work of the fake Core and keyring)\n",
              cabinets, median(undelayed));
  std::printf("  workers alive afterwards: %8zu\n", runtime.worker_count());
  if (failures != 0) {
    std::printf("  failed probes:            %8d\n", failures);
  }
}
