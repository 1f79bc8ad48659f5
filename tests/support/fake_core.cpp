/*
 * Runs the Node fake Core server from the fixtures folder as a piped child and reads the first
 * line it prints to learn its listeners' addresses. It then drives the server's shared state over
 * HTTP control routes under /__fake/. Every control call goes through call_fixture_control at
 * control_address_, which throws unless the server answers 200.
 */
#include "fake_core.h"

#include "fixture_control.h"

#include <filesystem>
#include <stdexcept>

namespace palvane::testing {
namespace {

std::string server_script() {
  // __FILE__ names this source file, so the script is found from the source tree at
  // tests/fixtures/core/server.mjs.
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "core" /
          "server.mjs")
      .string();
}

} // namespace

FakeCore::FakeCore(const json::Value& state, std::size_t listeners)
    : FakeCore(state, listeners, "127.0.0.1") {}

FakeCore::FakeCore(const Host& host, const json::Value& state) : FakeCore(state, 1, host.name) {}

FakeCore::FakeCore(const json::Value& state, std::size_t listeners, const std::string& host)
    : process_({"node", server_script(), "--exit-with-stdin", "--host", host, "--listeners",
                std::to_string(listeners), "--state", json::to_compact_text(state)}) {
  // The server's first stdout line must be a JSON object with an "addresses" array; its strings
  // are kept in listener order.
  const auto started = json::parse_strict(process_.read_line());
  if (!started || !started->contains("addresses")) {
    throw std::runtime_error("the fake Core did not say where it listens");
  }
  for (const auto& address : (*started)["addresses"]) {
    addresses_.push_back(address.get<std::string>());
  }
  control_address_ = host == "0.0.0.0" ? "http://127.0.0.1:" + port() : address();
}

std::string FakeCore::port(std::size_t listener) const {
  const std::string& listening = address(listener);
  return listening.substr(listening.rfind(':') + 1);
}

json::Value FakeCore::control(const std::string& method, const std::string& route,
                              const json::Value* body) const {
  return call_fixture_control(control_address_, "fake Core", method, "/__fake/" + route, body);
}

void FakeCore::configure(const json::Value& changes) {
  control("POST", "state", &changes);
}

void FakeCore::reset() {
  control("POST", "reset");
}

json::Value FakeCore::requests() const {
  return control("GET", "requests");
}

std::vector<json::Value> FakeCore::requests_for(const json::Value& cabinet) const {
  std::vector<json::Value> found;
  for (const json::Value& request : requests()) {
    // A null cabinet matches requests whose cabinet member is null, the unnamed one.
    if (request["cabinet"] == cabinet) {
      found.push_back(request);
    }
  }
  return found;
}

void FakeCore::clear_requests() {
  control("DELETE", "requests");
}

} // namespace palvane::testing
