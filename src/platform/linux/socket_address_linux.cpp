/*
 * Converts between the kernel's socket addresses and TcpEnd, which holds every address in its
 * 16-byte IPv6 form, with IPv4 mapped as ::ffff:a.b.c.d, and the port in host order; ntohs and
 * htons swap the port at each crossing.
 */
#include "platform/linux/socket_address.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <netinet/in.h>

namespace palvane::platform {

bool is_mapped_ipv4(const TcpEnd& end) {
  // The first 12 bytes of a mapped address are ten zeros and then two 0xff bytes.
  constexpr std::array<std::uint8_t, 12> prefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::equal(prefix.begin(), prefix.end(), end.address.begin());
}

std::optional<TcpEnd> tcp_end_of(const sockaddr_storage& address) {
  TcpEnd end;
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    end.address[10] = end.address[11] = 0xff;
    std::memcpy(end.address.data() + 12, &in.sin_addr, 4);
    end.port = ntohs(in.sin_port);
    return end;
  }
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    std::memcpy(end.address.data(), &in6.sin6_addr, 16);
    end.port = ntohs(in6.sin6_port);
    return end;
  }
  // Any family besides AF_INET and AF_INET6, such as AF_UNIX, gives nothing.
  return std::nullopt;
}

SocketAddress socket_address_of(const TcpEnd& end) {
  SocketAddress socket;
  // A mapped end goes back out as a plain AF_INET address, and every other end as AF_INET6.
  if (is_mapped_ipv4(end)) {
    auto& in = reinterpret_cast<sockaddr_in&>(socket.address);
    in.sin_family = AF_INET;
    std::memcpy(&in.sin_addr, end.address.data() + 12, 4);
    in.sin_port = htons(end.port);
    socket.size = sizeof in;
  } else {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(socket.address);
    in6.sin6_family = AF_INET6;
    std::memcpy(&in6.sin6_addr, end.address.data(), 16);
    in6.sin6_port = htons(end.port);
    socket.size = sizeof in6;
  }
  return socket;
}

} // namespace palvane::platform
