#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace palvane::testing {

// A TCP server on 127.0.0.1 at a free port that answers every request with the same bytes, written
// as they stand (a head that no HTTP library would send, say), and then keeps the connection open
// without sending more until the server goes: a peer that stalls after what it has said.
class CannedReplyServer {
public:
  explicit CannedReplyServer(std::string reply);
  ~CannedReplyServer();
  CannedReplyServer(const CannedReplyServer&) = delete;
  CannedReplyServer& operator=(const CannedReplyServer&) = delete;

  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(const std::string& path = "/") const;
  // Requests whose head arrived.
  int requests() const { return requests_; }

private:
  void serve();

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

} // namespace palvane::testing
