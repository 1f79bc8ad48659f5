/*
 * Listens on a free port of an IPv4 host without ever accepting. It can also make one connection
 * to itself, so a test can show that a queued connection would be detected.
 */
#include "silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::testing {

SilentListener::SilentListener(const std::string& host) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  // host must be an IPv4 literal. The zero port from value-initialization lets the kernel choose,
  // and getsockname reads that choice back.
  if (fd_ < 0 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
      bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 8) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd_ >= 0) {
      close(fd_);
    }
    throw std::runtime_error("cannot listen on " + host);
  }
  port_ = ntohs(address.sin_port);
  address_ = "http://" + host + ":" + std::to_string(port_);
}

SilentListener::~SilentListener() {
  close(fd_);
  if (peer_ >= 0) {
    close(peer_);
  }
}

void SilentListener::connect_to_it() {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  peer_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The kernel completes the handshake and queues this connection even though nothing accepts it.
  connect(peer_, reinterpret_cast<sockaddr*>(&address), length);
}

bool SilentListener::was_connected_to() const {
  pollfd waiting{fd_, POLLIN, 0};
  // A listening socket polls readable while a connection waits in its queue; the zero timeout
  // makes this an immediate check.
  return poll(&waiting, 1, 0) == 1;
}

} // namespace palvane::testing
