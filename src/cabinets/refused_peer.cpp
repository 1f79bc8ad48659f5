#include "cabinets/refused_peer.h"

#include "net/host_address.h"
#include "net/local_peer.h"
#include "url/url.h"

namespace palvane::cabinets {

std::optional<std::string> refused_peer_sentence(const net::NoResponse& failure,
                                                 const ApiAddress& cabinet) {
  if (!net::refused_for_its_peer(failure)) {
    return std::nullopt;
  }
  // A cabinet on this computer is reached directly, so the program is listening at its
  // address; a remote one went through a proxy here, which the client's sentence names.
  const auto url = url::Url::parse(cabinet.text());
  if (url && url->host() && net::is_loopback_host(*url->host())) {
    return net::refused_peer_sentence(failure.reason, cabinet.text());
  }
  return failure.description;
}

} // namespace palvane::cabinets
