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
  explicit FakeCore(const json::Value& state = json::Value::object(), std::size_t listeners = 1);

  // "http://127.0.0.1:<port>" of each listener; all share one state.
  const std::string& address(std::size_t listener = 0) const { return addresses_.at(listener); }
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
  json::Value control(const std::string& method, const std::string& route,
                      const json::Value* body = nullptr) const;

  PipedChild process_;
  std::vector<std::string> addresses_;
};

} // namespace palvane::testing
