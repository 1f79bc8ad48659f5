#pragma once

#include "platform/linux/peer_uid.h"
#include "platform/tcp_peer_owner.h"

#include <optional>
#include <string_view>
#include <sys/types.h>

namespace palvane::platform {

// One row of /proc/net/tcp or /proc/net/tcp6.
struct TcpTableRow {
  TcpEnd local;
  TcpEnd remote;
  unsigned state = 0;
  uid_t uid = 0;
  // Zero while no program holds the socket yet: a connection still waiting to be accepted.
  unsigned long inode = 0;
};

// A row as the kernel writes it; nothing for the heading or a line of another shape.
std::optional<TcpTableRow> parse_tcp_table_row(std::string_view line);

// The uid of the program that holds, or will accept, the socket at `far` whose peer is `near`,
// from the text of one table. A socket not yet accepted belongs to whoever listens on its
// address; where no row holds the far end, that listener is named as the one to look to.
PeerUid peer_uid_in_tcp_table(std::string_view table, const TcpEnd& near, const TcpEnd& far);

// The same, read from /proc/net/tcp and /proc/net/tcp6: for a kernel or sandbox that will not
// answer for the one socket. Neither uid when no table can be read or names either.
PeerUid peer_uid_from_tables(const TcpEnd& near, const TcpEnd& far);

} // namespace palvane::platform
