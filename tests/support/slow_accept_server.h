#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace palvane::testing {

// An HTTP server of this process on 127.0.0.1 at a free port whose listen queue holds
// `queue_length` connections and that takes one in every `pace`: a crowd of requests overflows
// its queue. It answers each request with a 200 and "ok", and closes the connection.
class SlowAcceptServer {
public:
  SlowAcceptServer(int queue_length, std::chrono::milliseconds pace);
  ~SlowAcceptServer();
  SlowAcceptServer(const SlowAcceptServer&) = delete;
  SlowAcceptServer& operator=(const SlowAcceptServer&) = delete;

  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(const std::string& path = "/") const;
  // Requests whose head arrived.
  int requests() const { return requests_; }

private:
  void serve();
  void answer(int connection);

  std::chrono::milliseconds pace_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

} // namespace palvane::testing
