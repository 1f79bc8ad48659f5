#pragma once

#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace palvane::testing {

// An HTTP server on 127.0.0.1 at a free port, in this process. Register handlers on http(), then
// start(); the destructor stops it.
class LoopbackServer {
public:
  LoopbackServer() = default;
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& http() { return server_; }
  void start();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "/") const;

  // Holds the calling handler until the server shuts down: a peer that stops answering.
  void park();

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
};

// A loopback port that nothing listens on (it was free a moment ago).
int closed_loopback_port();

} // namespace palvane::testing
