#include "platform/linux/descriptor.h"
#include "platform/linux/sock_diag.h"
#include "platform/linux/socket_address.h"
#include "platform/linux/tcp_table.h"
#include "platform/tcp_peer_owner.h"
#include "platform/tcp_reset.h"
#include "support/other_user_listener.h"

#include <arpa/inet.h>
#include <bit>
#include <cerrno>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::platform {
namespace {

using testing::Accepts;
using testing::OtherUserListener;
using testing::spare_uid;

const char* taking(Accepts accepts) {
  switch (accepts) {
  case Accepts::at_once:
    return ", accepted";
  case Accepts::never:
    return ", queued";
  case Accepts::after_data:
    return ", accepted once data comes";
  }
  return "";
}

TcpEnd v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port) {
  return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d}, port};
}

TcpEnd v6_loopback(std::uint16_t port) {
  return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, port};
}

// Rows as a little-endian kernel writes them; "0100007F" is 127.0.0.1, 1D1D is port 7453.
std::string row(std::string_view local, std::string_view remote, std::string_view state, uid_t uid,
                unsigned long inode) {
  return "   0: " + std::string(local) + " " + std::string(remote) + " " + std::string(state) +
         " 00000000:00000000 00:00000000 00000000 " + std::to_string(uid) + " 0 " +
         std::to_string(inode) + " 1 0000000000000000 20 4 30 10 -1\n";
}

const std::string kHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                             "retrnsmt   uid  timeout inode\n";

class TcpTable : public ::testing::Test {
protected:
  void SetUp() override {
    if constexpr (std::endian::native != std::endian::little) {
      GTEST_SKIP() << "the rows here are written as a little-endian kernel writes them";
    }
  }
};

TEST_F(TcpTable, ReadsRowsOfBothTablesAndNothingElse) {
  const auto listening = parse_tcp_table_row(row("0100007F:1D1D", "00000000:0000", "0A", 4242, 77));
  ASSERT_TRUE(listening);
  EXPECT_EQ(listening->local, v4(127, 0, 0, 1, 0x1D1D));
  EXPECT_EQ(listening->remote, v4(0, 0, 0, 0, 0));
  EXPECT_EQ(listening->state, 0x0Au);
  EXPECT_EQ(listening->uid, 4242u);
  EXPECT_EQ(listening->inode, 77u);

  const auto six = parse_tcp_table_row(row("00000000000000000000000001000000:1D1D",
                                           "0000000000000000FFFF00000100007F:C350", "01", 0, 0));
  ASSERT_TRUE(six);
  EXPECT_EQ(six->local, v6_loopback(0x1D1D));
  EXPECT_EQ(six->remote, v4(127, 0, 0, 1, 0xC350));

  for (const std::string& line : {
           kHeading, std::string(), row("0100007F", "00000000:0000", "0A", 0, 1),     // no port
           row("0100007G:1D1D", "00000000:0000", "0A", 0, 1),                         // not hex
           row("0100007F:1D1D", "00000000000000000000000000000000:0000", "0A", 0, 1), // mixed
           row("0100007F:1D1D", "00000000:0000", "0A", 0, 1).substr(0, 60),           // cut short
           row("0100007F:11D1D", "00000000:0000", "0A", 0, 1), // port too wide
       }) {
    EXPECT_FALSE(parse_tcp_table_row(line)) << line;
  }
}

TEST_F(TcpTable, ThePeerIsTheAcceptedSocketOrWhoeverListensForIt) {
  const TcpEnd near = v4(127, 0, 0, 1, 0xC350); // this program's end, port 50000
  const TcpEnd far = v4(127, 0, 0, 1, 0x1D1D);
  const std::string mine = row("0100007F:C350", "0100007F:1D1D", "01", 1000, 500);
  const std::string exact_listener = row("0100007F:1D1D", "00000000:0000", "0A", 4242, 70);
  const std::string any_listener = row("00000000:1D1D", "00000000:0000", "0A", 4343, 71);
  const std::string other_port = row("0100007F:1D1E", "00000000:0000", "0A", 4444, 72);
  struct Case {
    const char* name;
    std::string peer; // the far end's row
    std::string listeners;
    std::optional<uid_t> holder;
    std::optional<uid_t> listener = std::nullopt;
  };
  const Case cases[] = {
      {"accepted", row("0100007F:1D1D", "0100007F:C350", "01", 1000, 501), "", 1000},
      {"accepted by root", row("0100007F:1D1D", "0100007F:C350", "01", 0, 501), exact_listener, 0},
      // Not accepted yet: an older kernel writes uid 0 for a socket no program holds.
      {"queued", row("0100007F:1D1D", "0100007F:C350", "01", 0, 0), exact_listener, 4242},
      {"queued, listener on every address", row("0100007F:1D1D", "0100007F:C350", "01", 0, 0),
       other_port + any_listener, 4343},
      {"queued, the exact listener wins", row("0100007F:1D1D", "0100007F:C350", "01", 0, 0),
       any_listener + exact_listener, 4242},
      {"half open", row("0100007F:1D1D", "0100007F:C350", "03", 0, 0), exact_listener, 4242},
      {"queued, no listener left", row("0100007F:1D1D", "0100007F:C350", "01", 0, 0), other_port,
       std::nullopt},
      // No row holds the far end: only the listener it would meet is told.
      {"no such connection", "", exact_listener, std::nullopt, 4242},
      {"no such connection, listener on every address", "", other_port + any_listener, std::nullopt,
       4343},
      {"no such connection, no listener", "", other_port, std::nullopt},
      {"only the way back", row("0100007F:1D1D", "0100007F:C351", "01", 1000, 502), exact_listener,
       std::nullopt, 4242},
  };
  for (const Case& c : cases) {
    const std::string table = kHeading + mine + c.listeners + c.peer;
    EXPECT_EQ(peer_uid_in_tcp_table(table, near, far), (PeerUid{c.holder, c.listener})) << c.name;
  }
}

TEST(PeerOwnerRule, EachOwnerStandsAsItIs) {
  struct Case {
    PeerUid peer;
    uid_t me;
    PeerOwner expected;
  };
  const Case cases[] = {
      {{1000, std::nullopt}, 1000, PeerOwner::this_user},
      {{0, std::nullopt}, 1000, PeerOwner::superuser},
      {{4242, std::nullopt}, 1000, PeerOwner::another_user},
      {{std::nullopt, std::nullopt}, 1000, PeerOwner::unknown},
      {{0, std::nullopt}, 0, PeerOwner::this_user},
      {{4242, std::nullopt}, 0, PeerOwner::another_user},
      // Held by no socket: the listener that would take it in tells only whether to try again.
      {{std::nullopt, 1000}, 1000, PeerOwner::not_yet_held},
      {{std::nullopt, 0}, 1000, PeerOwner::not_yet_held},
      {{std::nullopt, 4242}, 1000, PeerOwner::unknown},
      {{std::nullopt, 4242}, 0, PeerOwner::unknown},
  };
  for (const Case& c : cases) {
    const auto shown = [](std::optional<uid_t> uid) {
      return uid ? std::to_string(*uid) : std::string("none");
    };
    EXPECT_EQ(classify_peer_owner(c.peer, c.me), c.expected)
        << "holder " << shown(c.peer.holder) << ", listener " << shown(c.peer.listener)
        << ", as seen by " << c.me;
  }
}

TcpEnd end_of(const sockaddr_storage& address) {
  return tcp_end_of(address).value_or(TcpEnd{});
}

// A port of `like`'s address that a socket of this process holds without listening, so that no
// connection or listener can be found there while it lives.
struct UnlistenedPort {
  explicit UnlistenedPort(const TcpEnd& like) : end(like) {
    TcpEnd any_port = like;
    any_port.port = 0;
    const SocketAddress address = socket_address_of(any_port);
    socket = Descriptor(::socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.size), 0);
    end.port = static_cast<std::uint16_t>(testing::listening_port(socket.get()));
  }

  Descriptor socket;
  TcpEnd end;
};

// A connection from this process to `host`:`port`, kept open, and its two ends.
struct Connection {
  Descriptor socket;
  TcpEnd near;
  TcpEnd far;
};

Connection connect_to(const std::string& host, int port) {
  sockaddr_storage address{};
  socklen_t size = 0;
  if (auto* in = reinterpret_cast<sockaddr_in*>(&address);
      ::inet_pton(AF_INET, host.c_str(), &in->sin_addr) == 1) {
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<std::uint16_t>(port));
    size = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    EXPECT_EQ(::inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr), 1) << host;
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<std::uint16_t>(port));
    size = sizeof *in6;
  }
  Connection connection{
      Descriptor(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0)), {}, {}};
  EXPECT_EQ(::connect(connection.socket.get(), reinterpret_cast<const sockaddr*>(&address), size),
            0)
      << host << ":" << port;
  sockaddr_storage near{};
  socklen_t near_size = sizeof near;
  ::getsockname(connection.socket.get(), reinterpret_cast<sockaddr*>(&near), &near_size);
  connection.near = end_of(near);
  connection.far = end_of(address);
  return connection;
}

// A listener of this process on `host`, which takes connections as `accepts` says.
struct OwnListener {
  OwnListener(const std::string& host, Accepts accepts)
      : accepts(accepts), socket(testing::listening_socket(host, accepts)) {
    EXPECT_TRUE(socket.open()) << host;
    port = static_cast<std::uint16_t>(testing::listening_port(socket.get()));
  }

  // Takes the connection just made, if this listener accepts at once.
  void take() {
    if (accepts == Accepts::at_once) {
      accepted = Descriptor(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      EXPECT_TRUE(accepted.open());
    }
  }

  Accepts accepts;
  Descriptor socket;
  Descriptor accepted;
  std::uint16_t port = 0;
};

TEST(LocalPeerOwner, AListenerOfThisProcessIsThisUsers) {
  OwnListener listener("127.0.0.1", Accepts::at_once);
  const Connection connection = connect_to("127.0.0.1", listener.port);
  EXPECT_EQ(local_peer_owner(connection.near, connection.far), PeerOwner::this_user);
  listener.take();
  EXPECT_EQ(local_peer_owner(connection.near, connection.far), PeerOwner::this_user);

  // A far end that no socket holds has no owner to tell.
  const UnlistenedPort nowhere(connection.far);
  EXPECT_EQ(local_peer_owner(connection.near, nowhere.end), PeerOwner::unknown);
  // At a listener of ours, a far end that no socket holds is worth a fresh connection.
  TcpEnd stranger = connection.near;
  stranger.port = static_cast<std::uint16_t>(stranger.port ^ 1);
  EXPECT_EQ(local_peer_owner(stranger, connection.far), PeerOwner::not_yet_held);
}

TEST(LocalPeerOwner, AListenerOfAnotherAccountIsThatAccounts) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  struct Case {
    const char* listen_on;
    const char* connect_to;
    Accepts accepts;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", Accepts::at_once},
      {"127.0.0.1", "127.0.0.1", Accepts::never},
      {"127.0.0.1", "127.0.0.1", Accepts::after_data},
      {"::1", "::1", Accepts::at_once},
      {"::1", "::1", Accepts::never},
      {"::1", "::1", Accepts::after_data},
      // An IPv4 connection to a listener on every address of both kinds: in the IPv6 table.
      {"::", "127.0.0.1", Accepts::at_once},
      {"::", "127.0.0.1", Accepts::never},
      {"::", "127.0.0.1", Accepts::after_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listen_on) + taking(c.accepts));
    OtherUserListener other(c.listen_on, c.accepts);
    const Connection connection = connect_to(c.connect_to, other.port());
    EXPECT_EQ(local_peer_owner(connection.near, connection.far), PeerOwner::another_user);
  }
}

// Only the connection that both ends name is made to end with a reset, which its peer then reads.
TEST(ResetWhenClosed, EndsOnlyTheNamedConnectionWithAReset) {
  OwnListener listener("127.0.0.1", Accepts::at_once);
  Connection connection = connect_to("127.0.0.1", listener.port);
  listener.take();
  TcpEnd elsewhere = connection.far;
  elsewhere.port = static_cast<std::uint16_t>(elsewhere.port ^ 1);
  EXPECT_FALSE(reset_when_closed(connection.socket.get(), connection.near, elsewhere));
  EXPECT_FALSE(reset_when_closed(connection.socket.get(), connection.far, connection.near));
  EXPECT_FALSE(reset_when_closed(listener.socket.get(), connection.near, connection.far));
  ASSERT_TRUE(reset_when_closed(connection.socket.get(), connection.near, connection.far));

  connection.socket.reset();
  char byte = 0;
  EXPECT_EQ(::read(listener.accepted.get(), &byte, 1), -1);
  EXPECT_EQ(errno, ECONNRESET);
}

// The kernel's answer for the one socket and the tables read whole name the same owner.
TEST(LocalPeerOwner, TheKernelAndTheTablesAgree) {
  struct Case {
    const char* listen_on;
    const char* connect_to;
    Accepts accepts;
    bool another_account;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", Accepts::at_once, false},
      {"127.0.0.1", "127.0.0.1", Accepts::never, false},
      {"127.0.0.1", "127.0.0.1", Accepts::after_data, false},
      {"::1", "::1", Accepts::at_once, false},
      {"::", "127.0.0.1", Accepts::never, false},
      {"127.0.0.1", "127.0.0.1", Accepts::at_once, true},
      {"127.0.0.1", "127.0.0.1", Accepts::never, true},
      {"127.0.0.1", "127.0.0.1", Accepts::after_data, true},
      {"::", "127.0.0.1", Accepts::after_data, true},
      {"::1", "::1", Accepts::never, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listen_on) + taking(c.accepts) +
                 (c.another_account ? ", another account's" : ", this process's"));
    if (c.another_account && !testing::can_act_as_another_user()) {
      std::cout << "skipped: acting as another account needs root\n";
      continue;
    }
    std::optional<OtherUserListener> other;
    std::optional<OwnListener> own;
    std::uint16_t port = 0;
    if (c.another_account) {
      port = static_cast<std::uint16_t>(other.emplace(c.listen_on, c.accepts).port());
    } else {
      port = own.emplace(c.listen_on, c.accepts).port;
    }
    const Connection connection = connect_to(c.connect_to, port);
    if (own) {
      own->take();
    }
    // This process's user is the superuser where the tests run as root.
    const uid_t owner = c.another_account ? spare_uid : ::geteuid();
    const PeerUid held{owner, std::nullopt};
    EXPECT_EQ(ask_kernel_for_peer(connection.near, connection.far), held);
    EXPECT_EQ(peer_uid_from_tables(connection.near, connection.far), held);

    // A far end that no socket holds, where nothing listens, has no owner in either.
    const UnlistenedPort nowhere(connection.far);
    EXPECT_EQ(ask_kernel_for_peer(connection.near, nowhere.end), PeerUid{});
    EXPECT_EQ(peer_uid_from_tables(connection.near, nowhere.end), PeerUid{});

    // Where one listens, both name only the listener: as for a handshake that a full queue
    // dropped, which the kernel keeps as no more than a SYN cookie.
    TcpEnd stranger = connection.near;
    stranger.port = static_cast<std::uint16_t>(stranger.port ^ 1);
    const PeerUid unheld{std::nullopt, owner};
    EXPECT_EQ(ask_kernel_for_peer(stranger, connection.far), unheld);
    EXPECT_EQ(peer_uid_from_tables(stranger, connection.far), unheld);
  }
}

} // namespace
} // namespace palvane::platform
