#pragma once

#include "net/headers.h"

#include <optional>
#include <string>

namespace palvane::net {

inline constexpr int max_redirects = 10;

// The statuses whose Location is followed: 301, 302, 303, 307 and 308.
bool is_followed_redirect(int status);

// What is sent on the next hop.
struct Resend {
  std::string method;
  std::optional<std::string> body;
  Headers headers;
};

// Adjusts what is sent after a redirect of the given status: 301 and 302 turn a POST into a GET
// without body, 303 turns anything but HEAD into one, 307 and 308 keep method and body. When the
// redirect leaves the origin, credentials, cookies and our own x-palvane- headers stay behind.
void follow_redirect(Resend& next, int status, bool origin_changed);

} // namespace palvane::net
