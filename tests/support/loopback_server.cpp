/*
 * Runs an httplib server on its own thread at a free loopback port, and lets handlers block until
 * teardown.
 */
#include "loopback_server.h"

#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::testing {

void LoopbackServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    throw std::runtime_error("could not bind a loopback port");
  }
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Waiting until the server runs means a request sent right after start() finds it listening.
  while (!server_.is_running()) {
    std::this_thread::yield();
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock{mutex_};
    stopping_ = true;
  }
  // Parked handlers are woken before stop(), so joining the listening thread is not held up by
  // handlers still inside park().
  released_.notify_all();
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string{path};
}

void LoopbackServer::park() {
  std::unique_lock lock{mutex_};
  released_.wait(lock, [this] { return stopping_; });
}

int closed_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding port 0 gets a free port, and closing the socket frees it again, so nothing listens
  // there until something else takes it.
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

} // namespace palvane::testing
