#pragma once

#include "platform/tcp_peer_owner.h"

#include <optional>
#include <sys/types.h>

namespace palvane::platform {

// Whose program would read what is sent on a connection that stays on this computer.
struct PeerUid {
  // The owner of the socket that holds the far end, or of the listener it waits in the queue of.
  std::optional<uid_t> holder;
  // Only when no socket holds the far end at all: the owner of the listener that would take it
  // in. A handshake whose last ACK a full listen queue dropped is kept by the kernel as no more
  // than a SYN cookie, and ends up with whoever listens on the port when data comes.
  std::optional<uid_t> listener;

  bool operator==(const PeerUid&) const = default;
};

// How the peer stands to this process's user `me`.
PeerOwner classify_peer_owner(const PeerUid& peer, uid_t me);

} // namespace palvane::platform
