#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace palvane::testing {

// Whether this test process may act as another account (it runs as root), and the account it
// then uses: one with no entry of its own, so it owns nothing of this user's.
bool can_act_as_another_user();
inline constexpr uid_t spare_uid = 4242;

// When the listener takes a connection: at once; never, leaving it queued; or once data comes
// (TCP_DEFER_ACCEPT), so that until then the kernel holds it as a request, not yet a socket.
enum class Accepts { at_once, never, after_data };

// A TCP listener of this process, bound to a free port of the IP address `host` ("::" takes both
// kinds), set up to take connections as `accepts` says; -1 when it cannot be made. Only system
// calls, so a child forked from threads may make one.
int listening_socket(const std::string& host, Accepts accepts);
// The port a listening socket is bound to.
int listening_port(int fd);

// A TCP listener on a loopback address held by another account: a child that takes on
// spare_uid before it makes its socket, so the kernel counts the socket as that user's. It
// reads whatever arrives on the connections it accepts, and answers each with `reply`, if any.
class OtherUserListener {
public:
  // `host` is an IP address: "127.0.0.1", "::1", or "::" for every address of both kinds.
  explicit OtherUserListener(const std::string& host = "127.0.0.1",
                             Accepts accepts = Accepts::at_once, std::string_view reply = {});
  ~OtherUserListener();
  OtherUserListener(const OtherUserListener&) = delete;
  OtherUserListener& operator=(const OtherUserListener&) = delete;

  int port() const { return port_; }

  // Ends the child, after it has taken every queued connection and read what waits on each:
  // the bytes it received over its whole life. Call once.
  std::size_t stop_and_count_bytes();

private:
  std::optional<std::size_t> finish();

  pid_t pid_ = -1;
  int control_ = -1; // closed to tell the child to stop
  int result_ = -1;  // the port, then the byte count
  int port_ = 0;
};

} // namespace palvane::testing
