#include "support/slow_accept_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::testing {

namespace {

constexpr std::string_view kReply =
    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
// A request whose segments the full queue dropped comes when the client sends them again, up to
// seconds later; a client that gave up ends its connection at once.
constexpr int kHeadWaitMs = 30000;

} // namespace

SlowAcceptServer::SlowAcceptServer(int queue_length, std::chrono::milliseconds pace) : pace_(pace) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, queue_length) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SlowAcceptServer::~SlowAcceptServer() {
  stopping_ = true;
  thread_.join();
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
      answer(connection);
      ::close(connection);
    }
  }
}

// One connection at a time, as the queue is what is tested. One the client gave up on ends at
// once.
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
  (void)::write(connection, kReply.data(), kReply.size());
}

} // namespace palvane::testing
