#pragma once

#include "piped_child.h"

#include "json/strict_json.h"
#include <cstddef>
#include <string>
#include <vector>

namespace palvane::testing {

// The fake Core of tests/fixtures/core as a child process on loopback, with free ports.
// Its state (what it answers, which credentials it accepts, its faults) is set through its
// control routes; see tests/fixtures/core/lib/state.mjs for the members. The named cabinets of
// its state answer under their own path prefix, so one fake Core can play many cabinets at once.
class FakeCore {
public:
  // Where it listens instead of 127.0.0.1: the IPv6 loopback "::1", or "0.0.0.0" for every IPv4
  // address, so that 127.0.0.2 reaches it as a cabinet that is not this PC's.
  struct Host {
    std::string name;
  };

  explicit FakeCore(const json::Value& state = json::Value::object(), std::size_t listeners = 1);
  explicit FakeCore(const Host& host, const json::Value& state = json::Value::object());

  // "http://127.0.0.1:<port>" of each listener; all share one state.
  const std::string& address(std::size_t listener = 0) const { return addresses_.at(listener); }
  // The port of a listener, as text.
  std::string port(std::size_t listener = 0) const;
  // The address of a named cabinet: the listener's address and "/<name>".
  std::string cabinet(const std::string& name) const { return address() + "/" + name; }

  // Replaces the named top-level members of the state.
  void configure(const json::Value& changes);
  void reset();
  // Every request received since the start or the last clear: method, target, the cabinet's
  // name (or null), the path within it, headers (names in lower case), the listener's index.
  json::Value requests() const;
  // The requests received for one named cabinet (null: the unnamed one).
  std::vector<json::Value> requests_for(const json::Value& cabinet) const;
  void clear_requests();

private:
  FakeCore(const json::Value& state, std::size_t listeners, const std::string& host);
  json::Value control(const std::string& method, const std::string& route,
                      const json::Value* body = nullptr) const;

  PipedChild process_;
  std::vector<std::string> addresses_;
  // Where the control routes are reached: a listener that listens everywhere is asked on loopback.
  std::string control_address_;
};

} // namespace palvane::testing
