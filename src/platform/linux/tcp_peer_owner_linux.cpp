#include "platform/linux/tcp_table.h"
#include "platform/tcp_peer_owner.h"
#include "platform/whole_file.h"

#include <unistd.h>

namespace palvane::platform {

namespace {

// About 150 bytes a socket: room for a few hundred thousand.
constexpr std::size_t kMaxTableBytes = 64 * 1024 * 1024;

} // namespace

PeerOwner local_peer_owner(const TcpEnd& near, const TcpEnd& far) {
  // The peer of an IPv4 connection is in the IPv4 table, or in the IPv6 one when it listens on
  // both kinds of address.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const auto text = read_whole_file(table, kMaxTableBytes);
    if (!text) {
      continue;
    }
    if (const auto uid = peer_uid_in_tcp_table(*text, near, far)) {
      return classify_peer_owner(uid, ::geteuid());
    }
  }
  return PeerOwner::unknown;
}

} // namespace palvane::platform
