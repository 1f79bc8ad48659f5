#pragma once

#include "platform/tcp_peer_owner.h"

#include <optional>
#include <sys/types.h>

namespace palvane::platform {

// What the kernel settled about a peer: the uid of its owner, or none when it holds no such
// connection or nobody listens to accept it.
struct KernelAnswer {
  std::optional<uid_t> owner;
};

// The owner of the program that holds, or will accept, the socket at `far` whose peer is `near`,
// asked of the kernel for that one socket (NETLINK_SOCK_DIAG, found by its hash). A socket not yet
// accepted belongs to the listener that the kernel would hand it to. Nothing when the kernel did
// not settle it: no socket diagnostics here, a sandbox in the way, or an answer that proves
// nothing.
std::optional<KernelAnswer> ask_kernel_for_peer(const TcpEnd& near, const TcpEnd& far);

} // namespace palvane::platform
