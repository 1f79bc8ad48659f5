#include "net/local_peer.h"
#include "send_once.h"
#include "support/loopback_server.h"
#include "support/other_user_listener.h"
#include "support/parsed_url.h"
#include "support/proxy_environment.h"
#include "support/slow_accept_server.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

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

TEST(LocalPeer, OnlyADirectConnectionThatStaysHereIsLookedUpAndItsOwnerDecides) {
  constexpr Route direct = Route::direct;
  constexpr Route proxied = Route::through_proxy;
  struct Case {
    const char* primary;
    const char* local;
    Route route;
    PeerOwner owner;
    bool looked_up;
    std::optional<PeerRefusal> refusal;
  };
  const PeerRefusal foreign{Reason::foreign_listener};
  const PeerRefusal unverified{Reason::unverified_listener};
  // Held by no socket yet, at a listener of ours: only a fresh connection may be sent on.
  const PeerRefusal unheld{Reason::unverified_listener, true};
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", direct, PeerOwner::this_user, true, std::nullopt},
      {"127.0.0.1", "127.0.0.1", direct, PeerOwner::superuser, true, std::nullopt},
      {"127.0.0.1", "127.0.0.1", direct, PeerOwner::another_user, true, foreign},
      {"127.0.0.1", "127.0.0.1", direct, PeerOwner::unknown, true, unverified},
      {"127.0.0.1", "127.0.0.1", direct, PeerOwner::not_yet_held, true, unheld},
      {"::1", "::1", direct, PeerOwner::not_yet_held, true, unheld},
      {"127.45.6.7", "127.0.0.1", direct, PeerOwner::another_user, true, foreign},
      {"::1", "::1", direct, PeerOwner::another_user, true, foreign},
      {"::ffff:127.0.0.1", "::ffff:127.0.0.1", direct, PeerOwner::another_user, true, foreign},
      {"0.0.0.0", "127.0.0.1", direct, PeerOwner::another_user, true, foreign},
      {"::", "::1", direct, PeerOwner::another_user, true, foreign},
      // This computer's own network address: both ends are the same.
      {"192.0.2.7", "192.0.2.7", direct, PeerOwner::another_user, true, foreign},
      {"2001:db8::7", "2001:db8::7", direct, PeerOwner::this_user, true, std::nullopt},
      // Another computer.
      {"192.0.2.7", "192.0.2.1", direct, PeerOwner::another_user, false, std::nullopt},
      {"2001:db8::7", "2001:db8::1", direct, PeerOwner::unknown, false, std::nullopt},
      {"fe80::7%eth0", "fe80::1%eth0", direct, PeerOwner::unknown, false, std::nullopt},
      // Ends that cannot be told apart are not trusted.
      {"", "", direct, PeerOwner::this_user, false, unverified},
      {"127.0.0.1", "", direct, PeerOwner::this_user, false, unverified},
      // The proxy the environment names carries the request, whoever runs it, wherever it is.
      {"127.0.0.1", "127.0.0.1", proxied, PeerOwner::another_user, false, std::nullopt},
      {"127.0.0.1", "127.0.0.1", proxied, PeerOwner::unknown, false, std::nullopt},
      {"127.0.0.1", "127.0.0.1", proxied, PeerOwner::not_yet_held, false, std::nullopt},
      {"::1", "::1", proxied, PeerOwner::another_user, false, std::nullopt},
      {"192.0.2.7", "192.0.2.7", proxied, PeerOwner::another_user, false, std::nullopt},
  };
  for (const Case& c : cases) {
    answered = c.owner;
    looked_up = false;
    const auto refusal = refuse_peer({c.primary, 7437, c.local, 50000}, c.route, fake_owner);
    const char* how = c.route == proxied ? " through the proxy" : "";
    EXPECT_EQ(refusal, c.refusal) << c.primary << " from " << c.local << how;
    EXPECT_EQ(looked_up, c.looked_up) << c.primary << " from " << c.local << how;
  }
}

TEST(LocalPeer, TheSentenceNamesTheAddress) {
  EXPECT_EQ(refused_peer_sentence(Reason::foreign_listener, "127.0.0.1:7437"),
            "Another user's program is listening at 127.0.0.1:7437. Nothing was sent to it.");
  EXPECT_EQ(refused_peer_sentence(Reason::unverified_listener, "[::1]:7437"),
            "Could not tell whose program is listening at [::1]:7437. Nothing was sent to it.");
}

// A handshake that this user's full listen queue dropped leaves no socket to judge the connection
// by; a fresh connection is, and every request is answered, each once.
TEST(LocalPeer, ThisUsersServerWhoseQueueOverflowsAnswersEveryRequest) {
  testing::SlowAcceptServer server(1, 10ms);
  constexpr int crowd = 24;
  std::atomic<int> answered = 0;
  std::vector<std::string> failures(crowd);
  std::vector<std::thread> threads;
  for (int i = 0; i < crowd; ++i) {
    threads.emplace_back([&, i] {
      const Outcome outcome = send_once(Request("GET", testing::parsed_url(server.url()), 30s));
      if (outcome && outcome->body.bytes == "ok") {
        ++answered;
      } else if (!outcome) {
        failures[i] = outcome.error().description;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(answered, crowd);
  for (const std::string& failure : failures) {
    EXPECT_EQ(failure, "");
  }
  EXPECT_EQ(server.requests(), crowd);
}

// Another account's server whose queue overflows is never tried again, and gets nothing.
TEST(LocalPeer, AnotherAccountsServerWhoseQueueOverflowsIsSentNothing) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  // It never accepts, and its queue holds 17.
  testing::OtherUserListener other("127.0.0.1", testing::Accepts::never);
  constexpr int crowd = 24;
  std::vector<std::optional<Reason>> reasons(crowd);
  std::vector<std::thread> threads;
  for (int i = 0; i < crowd; ++i) {
    threads.emplace_back([&, i] {
      Request request(
          "GET",
          testing::parsed_url("http://127.0.0.1:" + std::to_string(other.port()) + "/sessions"),
          2s);
      request.headers.set("Authorization", "Bearer secret-of-this-user");
      if (const Outcome outcome = send_once(request); !outcome) {
        reasons[i] = outcome.error().reason;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  int refused = 0;
  for (const std::optional<Reason>& reason : reasons) {
    ASSERT_TRUE(reason) << "a request was answered";
    // A connection the full queue left unmade runs out of time.
    EXPECT_TRUE(*reason == Reason::foreign_listener || *reason == Reason::unverified_listener ||
                *reason == Reason::timed_out);
    refused += *reason != Reason::timed_out;
  }
  EXPECT_GE(refused, 17);
  EXPECT_EQ(other.stop_and_count_bytes(), 0u);
}

// However the address is written, another account's listener on loopback is sent nothing: not
// the credential, not the path.
TEST(LocalPeer, AnotherAccountsListenerIsSentNothing) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  using testing::Accepts;
  struct Case {
    const char* listen_on;
    std::string host;
    Accepts accepts;
    const char* shown; // the address in the sentence, with the port after it
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", Accepts::at_once, "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", Accepts::never, "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", Accepts::after_data, "127.0.0.1"},
      {"127.0.0.1", "127.1", Accepts::at_once, "127.0.0.1"},
      {"127.0.0.1", "0x7f000001", Accepts::at_once, "127.0.0.1"},
      {"127.0.0.1", "0.0.0.0", Accepts::at_once, "127.0.0.1"},
      {"127.0.0.1", "[::ffff:127.0.0.1]", Accepts::at_once, "[::ffff:127.0.0.1]"},
      {"::1", "[::1]", Accepts::at_once, "[::1]"},
      {"::1", "[0:0::1]", Accepts::never, "[::1]"},
      {"::1", "[::1]", Accepts::after_data, "[::1]"},
      {"::", "127.0.0.1", Accepts::at_once, "127.0.0.1"},
      {"::", "127.0.0.1", Accepts::after_data, "127.0.0.1"},
  };
  const char* taking[] = {"", ", never accepted", ", accepted once data comes"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + taking[static_cast<int>(c.accepts)]);
    testing::OtherUserListener other(c.listen_on, c.accepts);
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

constexpr std::string_view kProxyReply =
    "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nproxied\n";

// Whoever runs the proxy that the environment names, and on whichever loopback address, it
// carries the request for another computer.
TEST(LocalPeer, TheProxyOfTheEnvironmentCarriesTheRequestWhoeverRunsIt) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  struct Case {
    const char* listen_on;
    const char* variable;
    const char* host; // the proxy's, as the variable writes it
  };
  const Case cases[] = {
      {"127.0.0.1", "HTTP_PROXY", "127.0.0.1"},
      {"127.0.0.1", "ALL_PROXY", "127.0.0.1"},
      {"127.0.0.1", "http_proxy", "localhost"},
      {"::1", "HTTP_PROXY", "[::1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " on " + c.host);
    testing::OtherUserListener proxy(c.listen_on, testing::Accepts::at_once, kProxyReply);
    const testing::ProxyEnvironment environment(
        {{c.variable, "http://" + std::string(c.host) + ":" + std::to_string(proxy.port())}});
    Request request("GET", testing::parsed_url("http://192.0.2.1:7437/health"), 5s);
    request.headers.set("Authorization", "Bearer secret-of-this-user");
    const Outcome outcome = send_once(request);
    ASSERT_TRUE(outcome) << outcome.error().description;
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(outcome->body.bytes, "proxied\n");
    EXPECT_GT(proxy.stop_and_count_bytes(), 0u);
  }
}

// A loopback host never goes through the proxy, so the check still stands between the request
// and another account's program there.
TEST(LocalPeer, WithAProxySetAnotherAccountsProgramOnLoopbackIsStillSentNothing) {
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "acting as another account needs root";
  }
  testing::OtherUserListener proxy("127.0.0.1", testing::Accepts::at_once, kProxyReply);
  testing::OtherUserListener other;
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  const testing::ProxyEnvironment environment(
      {{"HTTP_PROXY", proxy_url}, {"HTTPS_PROXY", proxy_url}, {"ALL_PROXY", proxy_url}});
  const std::string port = std::to_string(other.port());
  for (const std::string host : {"127.0.0.1", "localhost", "[::ffff:127.0.0.1]"}) {
    Request request("GET", testing::parsed_url("http://" + host + ":" + port + "/sessions"), 5s);
    request.headers.set("Authorization", "Bearer secret-of-this-user");
    const Outcome outcome = send_once(request);
    ASSERT_FALSE(outcome) << host;
    EXPECT_EQ(outcome.error().reason, Reason::foreign_listener) << host;
  }
  EXPECT_EQ(other.stop_and_count_bytes(), 0u);
  EXPECT_EQ(proxy.stop_and_count_bytes(), 0u);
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
