#pragma once

#include "platform/linux/peer_uid.h"
#include "platform/tcp_peer_owner.h"

#include <optional>

namespace palvane::platform {

// The owner of the program that holds, or will accept, the socket at `far` whose peer is `near`,
// asked of the kernel for that one socket (NETLINK_SOCK_DIAG, found by its hash). A socket not yet
// accepted belongs to the listener that the kernel would hand it to; where no socket holds the
// far end, the kernel names the listener it would look to instead. Nothing when the kernel did
// not settle it: no socket diagnostics here, a sandbox in the way, or an answer that proves
// nothing.
std::optional<PeerUid> ask_kernel_for_peer(const TcpEnd& near, const TcpEnd& far);

} // namespace palvane::platform
