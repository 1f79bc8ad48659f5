#include "net/redirect.h"

#include <array>
#include <string_view>

namespace palvane::net {

bool is_followed_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void follow_redirect(Resend& next, int status, bool origin_changed) {
  bool to_get = ((status == 301 || status == 302) && next.method == "POST") ||
                (status == 303 && next.method != "HEAD");
  if (to_get) {
    next.method = "GET";
    next.body.reset();
    constexpr std::array<std::string_view, 5> body_headers{"Content-Type", "Content-Length",
                                                           "Content-Encoding", "Content-Language",
                                                           "Content-Location"};
    for (auto name : body_headers) {
      next.headers.remove(name);
    }
  }
  if (origin_changed) {
    next.headers.remove_if([](std::string_view name) {
      return same_name(name, "Authorization") || same_name(name, "Proxy-Authorization") ||
             same_name(name, "Cookie") || name_starts_with(name, "x-palvane-");
    });
  }
}

} // namespace palvane::net
