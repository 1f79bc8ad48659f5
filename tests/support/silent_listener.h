#pragma once

#include <string>

namespace palvane::testing {

// A listening TCP socket that never accepts: the kernel completes connections and queues them,
// and nothing is ever answered.
class SilentListener {
public:
  explicit SilentListener(const std::string& host = "127.0.0.1");
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  // "http://<host>:<port>".
  const std::string& address() const { return address_; }

  // Makes one connection from this process, to show that one would be noticed.
  void connect_to_it();
  // Whether a connection waits in its queue.
  bool was_connected_to() const;

private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
  std::string address_;
};

} // namespace palvane::testing
