/*
 * Forks a child that drops to spare_uid, opens its own TCP listener and reports back over two
 * pipes. The child first writes its port on the result pipe, then serves until the parent closes
 * the control pipe, and finally writes the total bytes it read and exits. The constructor blocks
 * until the port arrives; finish() closes the control pipe, reads the count and reaps the child.
 * After the fork the child uses only system calls and fixed-size arrays, since the parent may have
 * threads.
 */
#include "other_user_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace palvane::testing {

namespace {

// Loops over short reads and retries on EINTR. End of file or any other error returns false, which
// the parent takes to mean the child ended early.
bool read_exactly(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The child's counterpart. On failure it ends the process with status 3 rather than throwing,
// since an exception in the forked child would unwind into the parent's code.
void write_exactly(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      _exit(3);
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

} // namespace

int listening_socket(const std::string& host, Accepts accepts) {
  sockaddr_storage address{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // Tries the text as IPv4 first, then as IPv6; anything else returns -1 before a socket exists.
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    size = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    size = sizeof *v6;
  } else {
    return -1;
  }
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (address.ss_family == AF_INET6) {
    // Clearing IPV6_V6ONLY lets a socket bound to "::" accept IPv4 connections too.
    const int both = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both);
  }
  // With TCP_DEFER_ACCEPT the kernel holds a connection for up to this many seconds, waiting for
  // data, before accept() can return it.
  const int defer_seconds = 30;
  if (accepts == Accepts::after_data &&
      ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds, sizeof defer_seconds) != 0) {
    return -1;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0) {
    return -1;
  }
  return fd;
}

int listening_port(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // The two address kinds keep the port in different fields, so the family picks which one to
  // read; ntohs turns it into host byte order.
  return ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

namespace {

// Reads what waits on the connection without waiting for more; false once it has ended.
bool drain(int fd, std::uint64_t& count) {
  char buffer[4096];
  for (;;) {
    // A return of 0 (the peer closed), or an error other than would-block or EINTR, ends the loop
    // with false. Would-block means the connection is still open with nothing more waiting.
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      count += static_cast<std::uint64_t>(got);
      continue;
    }
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
}

// Runs in the child, where only system calls are safe: no allocation after a fork of a process
// that may have threads.
[[noreturn]] void serve(int listener, int control, int result, bool accepting,
                        std::string_view reply) {
  // The port goes to the parent first, since the constructor waits for it.
  const int port = listening_port(listener);
  write_exactly(result, &port, sizeof port);
  std::uint64_t count = 0;
  constexpr std::size_t kMaxPeers = 64;
  struct Peer {
    int fd;
    bool answered;
  };
  // A fixed array avoids allocation. Connections beyond 64 stay queued in the kernel until a slot
  // frees.
  Peer peers[kMaxPeers];
  std::size_t open = 0;
  auto take_queued = [&] {
    for (int peer;
         open < kMaxPeers && (peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
      peers[open++] = {peer, false};
    }
  };
  ::fcntl(listener, F_SETFL, O_NONBLOCK);
  for (;;) {
    // Slot 0 is the control pipe. The parent closing its end makes it report an event, which is
    // the signal to stop.
    pollfd entries[kMaxPeers + 2] = {{control, POLLIN, 0}, {listener, POLLIN, 0}};
    std::size_t watched = 1;
    // With Accepts::never only the control pipe is watched, so connections stay unaccepted in the
    // listener's queue.
    if (accepting) {
      watched = 2;
      for (std::size_t i = 0; i < open; ++i) {
        entries[watched++] = {peers[i].fd, POLLIN, 0};
      }
    }
    if (::poll(entries, watched, -1) < 0 && errno != EINTR) {
      _exit(4);
    }
    if (entries[0].revents != 0) {
      break;
    }
    if (!accepting) {
      continue;
    }
    take_queued();
    for (std::size_t i = 0; i < open;) {
      const std::uint64_t before = count;
      const bool open_still = drain(peers[i].fd, count);
      // One answer to whatever came first; the request of a test fits in one read.
      if (!reply.empty() && count > before && !peers[i].answered) {
        ::send(peers[i].fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        peers[i].answered = true;
      }
      if (open_still) {
        ++i;
      } else {
        ::close(peers[i].fd);
        // Swap removal. With open = 3, if peer 1 has closed, peer 2 moves into slot 1 and open
        // becomes 2; i stays 1, so the moved peer is still drained in this pass.
        peers[i] = peers[--open];
      }
    }
  }
  // Before reporting, takes any connections still queued and reads what waits on each, so bytes
  // sent just before the stop are counted.
  take_queued();
  for (std::size_t i = 0; i < open; ++i) {
    drain(peers[i].fd, count);
  }
  write_exactly(result, &count, sizeof count);
  _exit(0);
}

} // namespace

// Changing to spare_uid requires root.
bool can_act_as_another_user() {
  return ::geteuid() == 0;
}

OtherUserListener::OtherUserListener(const std::string& host, Accepts accepts,
                                     std::string_view reply) {
  int control[2];
  int result[2];
  if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(result, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make the listener's pipes");
  }
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("cannot start the listener's process");
  }
  // In the child pid_ is 0 and serve never returns, so the child never leaves this constructor.
  if (pid_ == 0) {
    ::close(control[1]);
    ::close(result[0]);
    // Groups and the group id are dropped before the user id, because after setresuid the process
    // may no longer change them. The value of spare_uid also serves as the group id.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(spare_uid, spare_uid, spare_uid) != 0 ||
        ::setresuid(spare_uid, spare_uid, spare_uid) != 0) {
      _exit(1);
    }
    const int listener = listening_socket(host, accepts);
    if (listener < 0) {
      _exit(2);
    }
    serve(listener, control[0], result[1], accepts != Accepts::never, reply);
  }
  ::close(control[0]);
  ::close(result[1]);
  control_ = control[1];
  result_ = result[0];
  // If the child exits before writing, for example after failing to drop privileges or to listen,
  // the pipe reaches end of file and this throws.
  if (!read_exactly(result_, &port_, sizeof port_)) {
    throw std::runtime_error("the listener of another user did not start on " + host);
  }
}

OtherUserListener::~OtherUserListener() {
  finish();
}

std::optional<std::size_t> OtherUserListener::finish() {
  // A second call, such as the destructor's after stop_and_count_bytes, finds pid_ at -1 and
  // returns nothing.
  if (pid_ <= 0) {
    return std::nullopt;
  }
  ::close(control_);
  std::uint64_t count = 0;
  // Closing control_ just above is what ends the child's loop. This read then blocks until the
  // child writes its count.
  const bool told = read_exactly(result_, &count, sizeof count);
  ::close(result_);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return told ? std::optional<std::size_t>(count) : std::nullopt;
}

std::size_t OtherUserListener::stop_and_count_bytes() {
  const auto count = finish();
  if (!count) {
    throw std::runtime_error("the listener of another user did not report what it received");
  }
  return *count;
}

} // namespace palvane::testing
