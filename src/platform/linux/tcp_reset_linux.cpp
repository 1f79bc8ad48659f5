#include "platform/linux/socket_address.h"
#include "platform/tcp_reset.h"

#include <optional>
#include <sys/socket.h>

namespace palvane::platform {

namespace {

using EndOfSocket = int (*)(int, sockaddr*, socklen_t*);

std::optional<TcpEnd> end_of(int socket, EndOfSocket read_end) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (read_end(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return std::nullopt;
  }
  return tcp_end_of(address);
}

} // namespace

bool reset_when_closed(std::intptr_t socket, const TcpEnd& near, const TcpEnd& far) {
  const int fd = static_cast<int>(socket);
  // Both ends name one connection, so a number reused for another socket is never touched.
  if (end_of(fd, ::getsockname) != near || end_of(fd, ::getpeername) != far) {
    return false;
  }
  const linger at_once{.l_onoff = 1, .l_linger = 0};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once) == 0;
}

} // namespace palvane::platform
