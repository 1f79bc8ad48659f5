#pragma once

#include "net/http_types.h"
#include "net/redirect.h"
#include "net/trusted_roots.h"
#include "url/url.h"

#include <chrono>
#include <curl/curl.h>
#include <optional>
#include <string>

namespace palvane::net {

struct HopRequest {
  const url::Url& url;
  const Resend& send;
  const std::optional<std::string>& user_agent;
  const std::optional<std::string>& proxy; // nullopt: connect directly
  std::chrono::milliseconds time_left;
  bool follow_redirects;
  const BodyMode& body_mode;
  const TrustedRoots& roots;
};

struct Hop {
  Outcome outcome;
  // The response is a redirect to follow; its body was not read.
  bool redirect = false;
};

// One HTTP exchange on the easy handle, which is reset first and keeps its connection cache. A
// connection to a listener of ours that holds it in no socket yet (its full queue dropped the
// handshake) carries nothing and is replaced by fresh ones until one passes or the time is up.
Hop run_hop(CURL* easy, const HopRequest& request);

} // namespace palvane::net
