#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct evp_pkey_st;
struct x509_st;
struct ssl_ctx_st;

namespace palvane::testing {

// A server certificate and its private key, both in PEM.
struct ServerIdentity {
  std::string certificate;
  std::string key;
};

// A certificate authority made up for one test, with a fresh key.
class TestAuthority {
public:
  TestAuthority();
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  // Its own certificate, to be trusted as a root.
  std::string certificate() const;
  // A server certificate for these names; "127.0.0.1" becomes an address, anything else a DNS name.
  ServerIdentity issue(const std::vector<std::string>& names) const;

private:
  evp_pkey_st* key_;
  x509_st* certificate_;
};

// Takes TLS connections on 127.0.0.1 at a free port and relays what they carry, in plain text, to
// 127.0.0.1:backend_port (a LoopbackServer), so that any plain server can stand behind https.
class TlsRelay {
public:
  TlsRelay(const ServerIdentity& identity, int backend_port);
  ~TlsRelay();
  TlsRelay(const TlsRelay&) = delete;
  TlsRelay& operator=(const TlsRelay&) = delete;

  int port() const { return port_; }
  // "https://<host>:<port>" followed by the path.
  std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;

private:
  void take_connections();
  void relay(int client);

  ssl_ctx_st* context_;
  int backend_port_;
  int listener_ = -1;
  int port_ = -1;
  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

} // namespace palvane::testing
