/*
 * Serves one fixed reply to every HTTP request on a loopback port, from a background thread that
 * the constructor starts. The thread polls the listener and each connected peer together. It
 * gathers a peer's bytes until a blank line ends the request head, then counts the request in
 * requests_ and writes the reply once. After that it only drains the peer until it closes. The
 * destructor sets stopping_, which the loop sees within one 50 ms poll, joins the thread and only
 * then closes the listener that serve still watches.
 */
#include "support/canned_reply_server.h"

#include "support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace palvane::testing {

CannedReplyServer::CannedReplyServer(std::string reply) : reply_(std::move(reply)) {
  const LoopbackListener listener = listen_on_loopback(16);
  listener_ = listener.fd;
  port_ = listener.port;
  // Started last, after listener_ and port_ are set, because serve reads both.
  thread_ = std::thread([this] { serve(); });
}

CannedReplyServer::~CannedReplyServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string CannedReplyServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void CannedReplyServer::serve() {
  struct Peer {
    int fd;
    std::string head;
    bool answered = false;
  };
  std::vector<Peer> peers;
  while (!stopping_) {
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    for (const Peer& peer : peers) {
      watched.push_back({peer.fd, POLLIN, 0});
    }
    // The 50 ms timeout bounds how long the loop takes to notice stopping_, even on a quiet port.
    if (::poll(watched.data(), watched.size(), 50) <= 0) {
      continue;
    }
    // Newest last, so that erasing while going backwards keeps the indices of the rest.
    for (std::size_t i = watched.size() - 1; i >= 1; --i) {
      if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        continue;
      }
      Peer& peer = peers[i - 1];
      char buffer[4096];
      const ssize_t got = ::read(peer.fd, buffer, sizeof buffer);
      // A read of 0 means the peer closed and a negative one means an error; either way its
      // descriptor is closed and it leaves the list.
      if (got <= 0) {
        ::close(peer.fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i - 1));
        continue;
      }
      // A connection gets one reply: further requests on it are read and dropped.
      if (peer.answered) {
        continue;
      }
      peer.head.append(buffer, static_cast<std::size_t>(got));
      // The whole gathered head is searched, so a terminator split across two reads is still
      // found.
      if (peer.head.find("\r\n\r\n") != std::string::npos) {
        ++requests_;
        (void)::write(peer.fd, reply_.data(), reply_.size());
        peer.answered = true;
      }
    }
    // Accepted after the peer loop, so a new peer is not in this round's watched list and indices
    // stay aligned with peers.
    if (watched[0].revents & POLLIN) {
      if (const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) {
        peers.push_back({fd, {}});
      }
    }
  }
  for (const Peer& peer : peers) {
    ::close(peer.fd);
  }
}

} // namespace palvane::testing
