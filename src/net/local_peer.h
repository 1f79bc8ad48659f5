#pragma once

#include "net/http_types.h"
#include "platform/tcp_peer_owner.h"

#include <optional>
#include <string>
#include <string_view>

namespace palvane::net {

using PeerOwnerLookup = platform::PeerOwner (*)(const platform::TcpEnd& near,
                                                const platform::TcpEnd& far);

// A connection as libcurl reports it once it is made: the address it reached and its own.
struct ConnectionEnds {
  std::string_view primary_ip;
  int primary_port = 0;
  std::string_view local_ip;
  int local_port = 0;
};

// The connection's ends as TCP addresses; nothing when either is not an IP address and port.
struct TcpEnds {
  platform::TcpEnd near;
  platform::TcpEnd far;
};
std::optional<TcpEnds> tcp_ends(const ConnectionEnds& ends);

// Where the connection leads: straight to the request's host, or to the proxy that the
// environment names for it.
enum class Route { direct, through_proxy };

// Why no request may be written on a connection.
struct PeerRefusal {
  NoResponse::Reason reason;
  // No socket holds the far end yet, but the listener that would take it in is one a request
  // may go to: a fresh connection may pass.
  bool worth_reconnecting = false;

  bool operator==(const PeerRefusal&) const = default;
};

// Why no request may be written on the connection, if it may not: one made straight to a host on
// this computer carries requests only to a program of this user or of the superuser (whose
// programs can read this user's secrets anyway), so that a program another user left on a port of
// ours gets no credential. A peer whose owner cannot be told is refused too. The proxy is the
// user's own choice, whoever runs it, as with every client that reads those variables; a loopback
// host never goes through one.
std::optional<PeerRefusal> refuse_peer(const ConnectionEnds& ends, Route route,
                                       PeerOwnerLookup owner_of = platform::local_peer_owner);

// Whether the request was never sent because of who held the connection's other end.
bool refused_for_its_peer(const NoResponse& failure);

// The sentence for a refused peer at `address`.
std::string refused_peer_sentence(NoResponse::Reason reason, std::string_view address);

} // namespace palvane::net
