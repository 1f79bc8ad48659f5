#pragma once

namespace palvane::testing {

// A TCP socket of this process that listens on 127.0.0.1 at a free port, with room in its queue
// for `queue_length` connections; `type_flags` join SOCK_STREAM | SOCK_CLOEXEC. Throws when it
// cannot be made.
struct LoopbackListener {
  int fd = -1;
  int port = 0;
};
LoopbackListener listen_on_loopback(int queue_length, int type_flags = 0);

} // namespace palvane::testing
