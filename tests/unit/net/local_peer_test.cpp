#include "net/local_peer.h"
#include "send_once.h"
#include "support/loopback_server.h"
#include "support/other_user_listener.h"
#include "support/parsed_url.h"

#include <gtest/gtest.h>

namespace palvane::net {
namespace {

using namespace std::chrono_literals;
using platform::PeerOwner;
using platform::TcpEnd;
using Reason = NoResponse::Reason;

// The owner every lookup in a case answers, and whether any was made.
PeerOwner answered = PeerOwner::unknown;
bool looked_up = false;

PeerOwner fake_owner(const TcpEnd&, const TcpEnd&) {
  looked_up = true;
  return answered;
}

TEST(LocalPeer, OnlyAConnectionThatStaysHereIsLookedUpAndItsOwnerDecides) {
  struct Case {
    const char* primary;
    const char* local;
    PeerOwner owner;
    bool looked_up;
    std::optional<Reason> refusal;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", PeerOwner::this_user, true, std::nullopt},
      {"127.0.0.1", "127.0.0.1", PeerOwner::superuser, true, std::nullopt},
      {"127.0.0.1", "127.0.0.1", PeerOwner::another_user, true, Reason::foreign_listener},
      {"127.0.0.1", "127.0.0.1", PeerOwner::unknown, true, Reason::unverified_listener},
      {"127.45.6.7", "127.0.0.1", PeerOwner::another_user, true, Reason::foreign_listener},
      {"::1", "::1", PeerOwner::another_user, true, Reason::foreign_listener},
      {"::ffff:127.0.0.1", "::ffff:127.0.0.1", PeerOwner::another_user, true,
       Reason::foreign_listener},
      {"0.0.0.0", "127.0.0.1", PeerOwner::another_user, true, Reason::foreign_listener},
      {"::", "::1", PeerOwner::another_user, true, Reason::foreign_listener},
      // This computer's own network address: both ends are the same.
      {"192.0.2.7", "192.0.2.7", PeerOwner::another_user, true, Reason::foreign_listener},
      {"2001:db8::7", "2001:db8::7", PeerOwner::this_user, true, std::nullopt},
      // Another computer.
      {"192.0.2.7", "192.0.2.1", PeerOwner::another_user, false, std::nullopt},
      {"2001:db8::7", "2001:db8::1", PeerOwner::unknown, false, std::nullopt},
      {"fe80::7%eth0", "fe80::1%eth0", PeerOwner::unknown, false, std::nullopt},
      // Ends that cannot be told apart are not trusted.
      {"", "", PeerOwner::this_user, false, Reason::unverified_listener},
      {"127.0.0.1", "", PeerOwner::this_user, false, Reason::unverified_listener},
  };
  for (const Case& c : cases) {
    answered = c.owner;
    looked_up = false;
    const auto refusal = refuse_peer({c.primary, 7437, c.local, 50000}, fake_owner);
    EXPECT_EQ(refusal, c.refusal) << c.primary << " from " << c.local;
    EXPECT_EQ(looked_up, c.looked_up) << c.primary << " from " << c.local;
  }
}

TEST(LocalPeer, TheSentenceNamesTheAddress) {
  EXPECT_EQ(refused_peer_sentence(Reason::foreign_listener, "127.0.0.1:7437"),
            "Another user's program is listening at 127.0.0.1:7437. Nothing was sent to it.");
  EXPECT_EQ(refused_peer_sentence(Reason::unverified_listener, "[::1]:7437"),
            "Could not tell whose program is listening at [::1]:7437. Nothing was sent to it.");
}

// However the address is written, another account's listener on loopback is sent nothing: not
// the credential, not the path.
TEST(LocalPeer, AnotherAccountsListenerIsSentNothing) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  struct Case {
    const char* listen_on;
    std::string host;
    bool accepting;
    const char* shown; // the address in the sentence, with the port after it
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true, "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", false, "127.0.0.1"},
      {"127.0.0.1", "127.1", true, "127.0.0.1"},
      {"127.0.0.1", "0x7f000001", true, "127.0.0.1"},
      {"127.0.0.1", "0.0.0.0", true, "127.0.0.1"},
      {"127.0.0.1", "[::ffff:127.0.0.1]", true, "[::ffff:127.0.0.1]"},
      {"::1", "[::1]", true, "[::1]"},
      {"::1", "[0:0::1]", false, "[::1]"},
      {"::", "127.0.0.1", true, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + (c.accepting ? "" : ", never accepted"));
    testing::OtherUserListener other(c.listen_on, c.accepting);
    const std::string port = std::to_string(other.port());
    Request request("POST", testing::parsed_url("http://" + c.host + ":" + port + "/sessions"), 5s);
    request.headers.set("Authorization", "Bearer secret-of-this-user");
    request.body = "{}";
    const Outcome outcome = send_once(request);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().reason, Reason::foreign_listener);
    EXPECT_EQ(outcome.error().description, "Another user's program is listening at " +
                                               std::string(c.shown) + ":" + port +
                                               ". Nothing was sent to it.");
    EXPECT_EQ(other.stop_and_count_bytes(), 0u);
  }
}

TEST(LocalPeer, ARedirectToAnotherAccountsListenerIsNotFollowedThere) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  testing::OtherUserListener other;
  const std::string target = "http://localhost:" + std::to_string(other.port()) + "/taken";
  testing::LoopbackServer server;
  server.http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(target, 302);
  });
  server.start();

  Request request("GET", testing::parsed_url(server.url("/moved")), 5s);
  request.headers.set("Authorization", "Bearer secret-of-this-user");
  const Outcome outcome = send_once(request);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, Reason::foreign_listener);
  EXPECT_EQ(other.stop_and_count_bytes(), 0u);
}

} // namespace
} // namespace palvane::net
