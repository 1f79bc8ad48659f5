#pragma once

// The fake Core listening on a host of the test's choosing (the IPv6 loopback, or every IPv4
// address so that 127.0.0.2 reaches it as a cabinet that is not this PC's), with its request log.
#include "support/piped_child.h"

#include "json/strict_json.h"
#include <httplib.h>
#include <stdexcept>
#include <string>

namespace palvane::cabinets::calls {

class HostedFakeCore {
public:
  explicit HostedFakeCore(const std::string& host, const json::Value& state = json::Value::object())
      : process_({"node", std::string(PALVANE_SOURCE_DIR) + "/tests/fixtures/core/server.mjs",
                  "--exit-with-stdin", "--host", host, "--state", json::to_compact_text(state)}) {
    const auto started = json::parse_strict(process_.read_line());
    if (!started || !started->contains("addresses")) {
      throw std::runtime_error("the fake Core did not say where it listens");
    }
    const std::string address = (*started)["addresses"][0].get<std::string>();
    port_ = address.substr(address.rfind(':') + 1);
    control_host_ = host == "::1" ? "[::1]" : "127.0.0.1";
  }

  const std::string& port() const { return port_; }

  json::Value requests() const {
    httplib::Client client("http://" + control_host_ + ":" + port_);
    const auto reply = client.Get("/__fake/requests");
    if (!reply || reply->status != 200) {
      throw std::runtime_error("the fake Core did not give its request log");
    }
    return *json::parse_strict(reply->body);
  }

private:
  palvane::testing::PipedChild process_;
  std::string port_;
  std::string control_host_;
};

} // namespace palvane::cabinets::calls
