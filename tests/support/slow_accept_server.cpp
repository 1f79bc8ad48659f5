#include "support/slow_accept_server.h"

#include "support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::testing {

namespace {

// A request whose segments the full queue dropped comes when the client sends them again, up to
// seconds later; a client that gave up ends its connection at once.
constexpr int kHeadWaitMs = 30000;

} // namespace

SlowAcceptServer::SlowAcceptServer(int queue_length, std::chrono::milliseconds pace,
                                   std::string_view body)
    : pace_(pace), reply_("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + std::string(body)) {
  const LoopbackListener listener = listen_on_loopback(queue_length, SOCK_NONBLOCK);
  listener_ = listener.fd;
  port_ = listener.port;
  thread_ = std::thread([this] { serve(); });
}

SlowAcceptServer::~SlowAcceptServer() {
  stopping_ = true;
  thread_.join();
  for (std::thread& answering : answering_) {
    answering.join();
  }
  ::close(listener_);
}

std::string SlowAcceptServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void SlowAcceptServer::serve() {
  while (!stopping_) {
    std::this_thread::sleep_for(pace_);
    if (const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        connection >= 0) {
      // Each on a thread of its own, as a real server does: a request that comes late holds up
      // no other.
      answering_.emplace_back([this, connection] {
        answer(connection);
        ::close(connection);
      });
    }
  }
}

// One the client gave up on ends at once.
void SlowAcceptServer::answer(int connection) {
  std::string head;
  pollfd readable{connection, POLLIN, 0};
  while (head.find("\r\n\r\n") == std::string::npos) {
    char buffer[4096];
    if (::poll(&readable, 1, kHeadWaitMs) <= 0) {
      return;
    }
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) {
      return;
    }
    head.append(buffer, static_cast<std::size_t>(got));
  }
  ++requests_;
  (void)::write(connection, reply_.data(), reply_.size());
}

} // namespace palvane::testing
