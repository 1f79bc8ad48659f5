#pragma once

#include "platform/tcp_peer_owner.h"

#include <optional>
#include <sys/socket.h>

namespace palvane::platform {

// Whether the address is an IPv4 one in its IPv6 form, ::ffff:a.b.c.d.
bool is_mapped_ipv4(const TcpEnd& end);

// An IPv4 or IPv6 socket address as a TCP end; nothing for another family.
std::optional<TcpEnd> tcp_end_of(const sockaddr_storage& address);

// A TCP end as the socket address to bind or connect to, and its size.
struct SocketAddress {
  sockaddr_storage address{};
  socklen_t size = 0;
};
SocketAddress socket_address_of(const TcpEnd& end);

} // namespace palvane::platform
