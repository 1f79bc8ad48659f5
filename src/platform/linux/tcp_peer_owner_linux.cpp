/*
 * Decides whose program is on the far end of a local TCP connection. It asks the kernel about that
 * one socket first and reads the /proc tables only when the kernel gives no answer.
 */
#include "platform/linux/peer_uid.h"
#include "platform/linux/sock_diag.h"
#include "platform/linux/tcp_table.h"
#include "platform/tcp_peer_owner.h"

#include <unistd.h>

namespace palvane::platform {

namespace {

// The superuser's programs can read this user's secrets anyway.
bool is_trusted(uid_t owner, uid_t me) {
  return owner == me || owner == 0;
}

} // namespace

PeerOwner classify_peer_owner(const PeerUid& peer, uid_t me) {
  if (peer.holder) {
    if (*peer.holder == me) {
      return PeerOwner::this_user;
    }
    return *peer.holder == 0 ? PeerOwner::superuser : PeerOwner::another_user;
  }
  // With no holder, only a listener owned by this user or by the superuser counts: a listener uid
  // of 0 against me of 1000 gives not_yet_held.
  if (peer.listener && is_trusted(*peer.listener, me)) {
    return PeerOwner::not_yet_held;
  }
  return PeerOwner::unknown;
}

PeerOwner local_peer_owner(const TcpEnd& near, const TcpEnd& far) {
  const auto answer = ask_kernel_for_peer(near, far);
  return classify_peer_owner(answer ? *answer : peer_uid_from_tables(near, far), ::geteuid());
}

} // namespace palvane::platform
