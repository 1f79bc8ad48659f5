#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace palvane::testing {

// An HTTP server of this process on 127.0.0.1 at a free port whose listen queue holds
// `queue_length` connections and that takes one in every `pace`: a crowd of requests overflows
// its queue. It answers each request with a 200 and `body`, and closes the connection.
class SlowAcceptServer {
public:
  SlowAcceptServer(int queue_length, std::chrono::milliseconds pace, std::string_view body = "ok");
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
  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
  std::vector<std::thread> answering_; // touched by the serving thread alone until it ends
};

} // namespace palvane::testing
