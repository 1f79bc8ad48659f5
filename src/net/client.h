#pragma once

#include "net/http_types.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace palvane::net {

class TrustedRoots;

// The HTTP/1.1 client: one libcurl easy handle per request, http and https only, TLS 1.2 or
// later against the embedded roots, proxies from the environment chosen anew for every hop, and
// redirects followed by us (at most ten) when the request asks for it.
class Client {
public:
  // Fails only when libcurl cannot be initialised; the text says why.
  static std::expected<Client, std::string> create();
  // Trusting `roots` instead of the embedded bundle: for tests with an authority of their own.
  static std::expected<Client, std::string> create(std::shared_ptr<const TrustedRoots> roots);

  // Safe to call from any number of threads at once.
  Outcome send(const Request& request) const;

private:
  explicit Client(std::shared_ptr<const TrustedRoots> roots) : roots_(std::move(roots)) {}

  std::shared_ptr<const TrustedRoots> roots_;
};

// A GET without extra headers, its body kept up to `cap` bytes, on a client of its own. The error
// is the client's own text when it cannot be created.
std::expected<Outcome, std::string> get_kept_body(url::Url url,
                                                  std::chrono::milliseconds time_limit,
                                                  std::size_t cap, std::string_view user_agent,
                                                  HopRule hop_rule = nullptr);

} // namespace palvane::net
