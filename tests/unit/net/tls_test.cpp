/*
 * Checks that the network client trusts only the certificate roots it is handed. Each test puts a
 * loopback HTTP server behind TLS relays whose certificates come from a test authority. It then
 * sends through a fresh client built with a chosen set of roots. The result must be either the
 * served body or a NoResponse whose reason is failed and whose description is not empty. Proxy
 * settings are pinned in each test, either direct or through a relay, so the environment cannot
 * send requests elsewhere.
 */
#include "net/client.h"
#include "net/trusted_roots.h"
#include "support/loopback_server.h"
#include "support/parsed_url.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tls_loopback.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace net = palvane::net;
using palvane::testing::LoopbackServer;
using palvane::testing::parsed_url;
using palvane::testing::ProxyEnvironment;
using palvane::testing::ScopedEnv;
using palvane::testing::TempDir;
using palvane::testing::TestAuthority;
using palvane::testing::TlsRelay;
using namespace std::chrono_literals;

namespace {

using Roots = std::shared_ptr<const net::TrustedRoots>;

// Wraps PEM text as shared, immutable roots without checking it here. Text that holds no
// certificate is how the cases below build roots that trust nothing.
Roots roots_of(std::string pem) {
  return std::make_shared<const net::TrustedRoots>(std::move(pem));
}

// Each call builds its own client, so nothing from an earlier case is reused. A client that cannot
// be created fails the test and reads as no response. The 10s given with the request bounds each
// case.
net::Outcome send_trusting(const Roots& roots, std::string url) {
  auto client = net::Client::create(roots);
  if (!client) {
    ADD_FAILURE() << client.error();
    return std::unexpected(net::NoResponse{});
  }
  return client->send({"GET", parsed_url(std::move(url)), 10s});
}

} // namespace

TEST(Tls, OnlyTheGivenRootsAndTheServersNameAreTrusted) {
  TestAuthority authority;
  TestAuthority stranger;
  LoopbackServer plain;
  plain.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure", "text/plain");
  });
  // Redirects to whatever URL the to parameter names, so a case can send the client from a trusted
  // relay on to any other relay.
  plain.http().Get("/elsewhere", [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"));
  });
  plain.start();
  // All three relays forward to the same plain server, so a case that is refused can only have
  // failed at the TLS check, not for lack of content.
  TlsRelay for_both(authority.issue({"127.0.0.1", "localhost"}), plain.port());
  TlsRelay for_another_name(authority.issue({"cabinet.example"}), plain.port());
  TlsRelay by_a_stranger(stranger.issue({"127.0.0.1"}), plain.port());

  const Roots ours = roots_of(authority.certificate());
  struct Case {
    std::string what;
    Roots roots;
    std::string url;
    bool answered;
  };
  // A case is answered only when its roots hold the issuing authority and the certificate names
  // the host in the URL. The embedded roots cannot hold this freshly made authority, so they
  // refuse as well.
  const std::vector<Case> cases{
      {"by address", ours, for_both.url("/"), true},
      {"by name", ours, for_both.url("/", "localhost"), true},
      {"a certificate for another name", ours, for_another_name.url("/"), false},
      {"an authority not among the roots", ours, by_a_stranger.url("/"), false},
      {"the embedded roots", net::TrustedRoots::embedded(), for_both.url("/"), false},
      {"roots that hold no certificate", roots_of("not a certificate"), for_both.url("/"), false},
      // Every hop is a connection of its own that is checked again.
      {"a redirect to a trusted server", ours, for_both.url("/elsewhere?to=" + for_both.url("/")),
       true},
      {"a redirect to a stranger", ours, for_both.url("/elsewhere?to=" + by_a_stranger.url("/")),
       false},
  };
  // No proxy is set while the cases run, so each request goes straight to its relay.
  const ProxyEnvironment direct({});
  for (const Case& c : cases) {
    auto outcome = send_trusting(c.roots, c.url);
    if (c.answered) {
      ASSERT_TRUE(outcome) << c.what << ": " << outcome.error().description;
      EXPECT_EQ(outcome->body.bytes, "secure") << c.what;
    } else {
      ASSERT_FALSE(outcome) << c.what;
      // A refused certificate is reported with the reason failed, not with some other reason.
      EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed) << c.what;
      EXPECT_FALSE(outcome.error().description.empty()) << c.what;
    }
  }
}

TEST(Tls, TheSystemsCertificatesAreNeverConsulted) {
  TestAuthority authority;
  LoopbackServer plain;
  plain.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure", "text/plain");
  });
  plain.start();
  TlsRelay relay(authority.issue({"127.0.0.1"}), plain.port());

  // OpenSSL's own defaults would trust the authority through these.
  TempDir folder;
  const auto file = folder.path() / "authority.pem";
  std::ofstream{file} << authority.certificate();
  const ScopedEnv certificate_file("SSL_CERT_FILE", file.string());
  const ScopedEnv certificate_folder("SSL_CERT_DIR", folder.path().string());
  const ProxyEnvironment direct({});

  // Each attempt builds a new client, and both must be refused while the two variables are set.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto outcome = send_trusting(net::TrustedRoots::embedded(), relay.url("/"));
    ASSERT_FALSE(outcome) << "attempt " << attempt;
    EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
  }
}

TEST(Tls, AnHttpsProxyIsHeldToTheSameRoots) {
  TestAuthority authority;
  std::mutex mutex;
  std::vector<std::string> proxied;
  LoopbackServer proxy;
  // The handler runs on server threads, so the recorded targets are guarded by the mutex that the
  // end of the test also takes.
  proxy.http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock{mutex};
    proxied.push_back(request.target);
    response.set_content("via proxy", "text/plain");
  });
  proxy.start();
  TlsRelay relay(authority.issue({"127.0.0.1"}), proxy.port());
  // HTTP_PROXY names the TLS relay, so even a plain http URL reaches the proxy over TLS. The
  // relay's certificate is then checked against the client's roots.
  const ProxyEnvironment through({{"HTTP_PROXY", relay.url("")}});

  auto outcome = send_trusting(net::TrustedRoots::embedded(), "http://example.invalid/refused");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);

  outcome = send_trusting(roots_of(authority.certificate()), "http://example.invalid/trusted");
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.bytes, "via proxy");

  std::lock_guard lock{mutex};
  // The proxy saw only the second request, with the full URL as its target, so the refused attempt
  // never got past the TLS check.
  EXPECT_EQ(proxied, std::vector<std::string>{"http://example.invalid/trusted"});
}

TEST(Tls, PlainHttpNeedsNoRoots) {
  LoopbackServer plain;
  plain.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("plain", "text/plain");
  });
  plain.start();
  const ProxyEnvironment direct({});

  // Roots that hold no certificate still let a plain http request through, since no certificate is
  // checked.
  auto outcome = send_trusting(roots_of("not a certificate"), plain.url("/"));
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.bytes, "plain");
}
