#pragma once

#include <array>
#include <cstdint>

namespace palvane::platform {

// One end of a TCP connection. An IPv4 address stands in its IPv6 form, ::ffff:a.b.c.d.
struct TcpEnd {
  std::array<std::uint8_t, 16> address{};
  std::uint16_t port = 0;

  bool operator==(const TcpEnd&) const = default;
};

// Who holds the far end of a connection that stays on this computer. `not_yet_held`: no
// socket holds it, and the listener that would take it in is this user's or the superuser's; the
// connection is not safe to use, but a fresh one may be judged again.
enum class PeerOwner { this_user, superuser, another_user, not_yet_held, unknown };

// The owner of the program that holds the socket at `far`, the peer of this program's socket at
// `near`: on Linux the owner of that one socket as the kernel's socket diagnostics tell it, or of
// the listener that will accept it, with the kernel's TCP tables where those diagnostics are
// refused; on Windows the user of the process that owns the TCP table's row. Unknown when nothing
// can be read, or no such connection is there and no listener of ours would take it in.
PeerOwner local_peer_owner(const TcpEnd& near, const TcpEnd& far);

} // namespace palvane::platform
