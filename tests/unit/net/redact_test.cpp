#include "net/redact.h"

#include <gtest/gtest.h>
#include <vector>

namespace net = palvane::net;

TEST(Redact, TakesUserNamesAndPasswordsOutOfAddresses) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"http://user:pass@host/path", "http://host/path"},
      {"https://user@host", "https://host"},
      {"http://u:p@127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"socks5h://u:p@proxy:1080", "socks5h://proxy:1080"},
      {"http://u:p@ss@host/", "http://host/"},
      {"http://:secret@host/", "http://host/"},
      {"Could not reach http://a:b@h:80/x or https://c:d@k/.",
       "Could not reach http://h:80/x or https://k/."},
      {"Failed for http://u:p@host", "Failed for http://host"},
      {"http://u:p@host?q=1", "http://host?q=1"},
      {"http://u:p@[::1]:7437/health", "http://[::1]:7437/health"},
      // No credentials: unchanged, an "@" after the host included.
      {"http://host/a@b", "http://host/a@b"},
      {"http://host?x=a@b", "http://host?x=a@b"},
      {"http://host#a@b", "http://host#a@b"},
      {"mail me at someone@example.com", "mail me at someone@example.com"},
      {"Connection timed out after 300 ms", "Connection timed out after 300 ms"},
      {"", ""},
  };
  for (const auto& [text, redacted] : cases) {
    EXPECT_EQ(net::without_credentials(text), redacted) << text;
  }
}
