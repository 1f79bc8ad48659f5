#include "platform/linux/sock_diag.h"
#include "platform/linux/tcp_table.h"
#include "platform/tcp_peer_owner.h"

#include <unistd.h>

namespace palvane::platform {

PeerOwner local_peer_owner(const TcpEnd& near, const TcpEnd& far) {
  const auto answer = ask_kernel_for_peer(near, far);
  return classify_peer_owner(answer ? answer->owner : peer_uid_from_tables(near, far), ::geteuid());
}

} // namespace palvane::platform
