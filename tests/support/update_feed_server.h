#pragma once

#include "piped_child.h"

#include "json/strict_json.h"
#include <string>

namespace palvane::testing {

// The update feed of tests/fixtures/update-feed as a child process on a free loopback port: the
// feed at /latest.json and one executable beside it, with faults set through its control routes
// (see tests/fixtures/update-feed/server.mjs).
class UpdateFeedServer {
public:
  UpdateFeedServer();

  // "http://127.0.0.1:<port>".
  const std::string& address() const { return address_; }
  // address() + "/latest.json".
  std::string feed_url() const { return address_ + "/latest.json"; }

  // Replaces the given parts of the state: feed, omit, exe, feedFaults, exeFaults.
  void configure(const json::Value& state) const;
  void reset() const;
  // [{method, path, headers: [[name, value], …]}] since the start or the last reset.
  json::Value requests() const;

private:
  json::Value control(const std::string& method, const std::string& route,
                      const json::Value* body = nullptr) const;

  PipedChild process_;
  std::string address_;
};

} // namespace palvane::testing
