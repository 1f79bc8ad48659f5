/*
 * Decides whether a connection may carry a request, judged by who owns the listening socket on
 * this computer, and words the refusals. Addresses are brought into IPv6 form so that IPv4 and
 * IPv6 ends compare alike. refuse_peer lets a proxied connection pass, and also one whose two ends
 * are both read and leave this computer; otherwise it asks owner_of. The not_yet_held case alone
 * builds its refusal with a second field of true, which run_hop reads as worth reconnecting.
 */
#include "net/local_peer.h"

#include "net/host_address.h"

namespace palvane::net {

namespace {

using platform::PeerOwner;
using platform::TcpEnd;

// The first twelve bytes of an IPv4-mapped address; the last four stay zero.
constexpr Ipv6 kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The address in its IPv6 form; a zone names an interface and is dropped.
std::optional<Ipv6> address_of(std::string_view text) {
  if (auto v4 = parse_ipv4(text)) {
    Ipv6 mapped = kMappedPrefix;
    std::copy(v4->begin(), v4->end(), mapped.begin() + 12);
    return mapped;
  }
  return parse_ipv6(text.substr(0, text.find('%')));
}

// 127.0.0.0/8 and ::1, and the unspecified addresses, which a connect takes for this computer.
bool reaches_this_computer(const Ipv6& address) {
  constexpr Ipv6 unspecified{};
  // The mapped prefix followed by zeros is the unspecified IPv4 address.
  return is_loopback_address(address) || address == unspecified || address == kMappedPrefix;
}

std::optional<TcpEnd> end_of(const std::optional<Ipv6>& address, int port) {
  // Port 0 and anything above 65535 are refused, so the cast to 16 bits never truncates.
  if (!address || port <= 0 || port > 65535) {
    return std::nullopt;
  }
  return TcpEnd{*address, static_cast<std::uint16_t>(port)};
}

std::optional<TcpEnds> ends_of(const std::optional<Ipv6>& near_address, int near_port,
                               const std::optional<Ipv6>& far_address, int far_port) {
  const auto near = end_of(near_address, near_port);
  const auto far = end_of(far_address, far_port);
  if (!near || !far) {
    return std::nullopt;
  }
  return TcpEnds{*near, *far};
}

} // namespace

std::optional<TcpEnds> tcp_ends(const ConnectionEnds& ends) {
  return ends_of(address_of(ends.local_ip), ends.local_port, address_of(ends.primary_ip),
                 ends.primary_port);
}

std::optional<PeerRefusal> refuse_peer(const ConnectionEnds& ends, Route route,
                                       PeerOwnerLookup owner_of) {
  if (route == Route::through_proxy) {
    return std::nullopt;
  }
  const auto far_address = address_of(ends.primary_ip);
  const auto near_address = address_of(ends.local_ip);
  // A connection from an address to itself never leaves this computer either.
  const bool stays_here = (far_address && reaches_this_computer(*far_address)) ||
                          (near_address && reaches_this_computer(*near_address)) ||
                          (far_address && far_address == near_address);
  // If either address cannot be read, the code falls through to the owner check. There ends_of
  // fails, the owner is unknown and the refusal is unverified_listener.
  if (far_address && near_address && !stays_here) {
    return std::nullopt;
  }
  const auto tcp = ends_of(near_address, ends.local_port, far_address, ends.primary_port);
  const PeerOwner owner = tcp ? owner_of(tcp->near, tcp->far) : PeerOwner::unknown;
  switch (owner) {
  case PeerOwner::this_user:
  case PeerOwner::superuser:
    return std::nullopt;
  case PeerOwner::another_user:
    return PeerRefusal{NoResponse::Reason::foreign_listener};
  case PeerOwner::not_yet_held:
    return PeerRefusal{NoResponse::Reason::unverified_listener, true};
  // An unknown owner is refused without reconnecting.
  case PeerOwner::unknown:
    break;
  }
  return PeerRefusal{NoResponse::Reason::unverified_listener};
}

bool refused_for_its_peer(const NoResponse& failure) {
  return failure.reason == NoResponse::Reason::foreign_listener ||
         failure.reason == NoResponse::Reason::unverified_listener;
}

// Any reason other than foreign_listener gets the sentence for a listener whose user is unknown.
std::string refused_peer_sentence(NoResponse::Reason reason, std::string_view address) {
  const std::string where(address);
  if (reason == NoResponse::Reason::foreign_listener) {
    return "Another user's program is listening at " + where + ". Nothing was sent to it.";
  }
  return "Could not tell whose program is listening at " + where + ". Nothing was sent to it.";
}

} // namespace palvane::net
