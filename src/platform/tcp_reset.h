#pragma once

#include "platform/tcp_peer_owner.h"

#include <cstdint>

namespace palvane::platform {

// Makes the socket `socket`, if it is this process's connection from `near` to `far`, end with a
// reset when it is closed instead of an orderly end; false when it is not that connection. A
// listener that keeps a connection only as a SYN cookie would take a FIN in as a connection of
// its own and give it a place in its queue, but drops a reset.
bool reset_when_closed(std::intptr_t socket, const TcpEnd& near, const TcpEnd& far);

} // namespace palvane::platform
