#include "cabinets/refused_peer.h"

#include "net/local_peer.h"

namespace palvane::cabinets {

std::optional<std::string> refused_peer_sentence(const net::NoResponse& failure,
                                                 const ApiAddress& cabinet) {
  if (!net::refused_for_its_peer(failure)) {
    return std::nullopt;
  }
  // Only a connection made straight to the cabinet is refused, and cabinet requests follow no
  // redirect: the program is listening at the cabinet's address.
  return net::refused_peer_sentence(failure.reason, cabinet.text());
}

} // namespace palvane::cabinets
