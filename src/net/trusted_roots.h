#pragma once

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

struct x509_store_st;

namespace palvane::net {

// The certificates that TLS connections trust, read into one store on first use and then shared
// by every connection: handed to libcurl as a blob, the bundle would be copied into each new
// connection and read again for each handshake.
class TrustedRoots {
public:
  explicit TrustedRoots(std::string pem);
  ~TrustedRoots();
  TrustedRoots(const TrustedRoots&) = delete;
  TrustedRoots& operator=(const TrustedRoots&) = delete;

  // The bundle embedded at build time.
  static std::shared_ptr<const TrustedRoots> embedded();

  // Makes every TLS connection of `easy`, to the server and to an https proxy alike, trust these
  // roots and nothing else. The roots must outlive the transfers.
  CURLcode trust_on(CURL* easy) const;

private:
  static CURLcode on_tls_context(CURL* easy, void* context, void* roots);
  // Null when the text holds no certificate or one that cannot be read.
  x509_store_st* store() const;

  std::string pem_;
  mutable std::once_flag read_;
  mutable x509_store_st* store_ = nullptr;
};

} // namespace palvane::net
