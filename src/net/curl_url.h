#pragma once

#include <curl/curl.h>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace palvane::net {

// An absolute URL parsed by libcurl's own parser, so that the proxy choice, the origin checks and
// the connection all see the same host.
class CurlUrl {
public:
  static std::expected<CurlUrl, std::string> parse(std::string_view absolute);

  // The Location of a redirect, taken relative to this URL as libcurl would.
  std::expected<CurlUrl, std::string> resolve(std::string_view reference) const;

  std::string scheme() const; // lower case
  std::string host() const;   // IPv6 in brackets
  std::string text() const;
  bool same_origin(const CurlUrl& other) const;

  CURLU* handle() const { return url_.get(); }

private:
  struct Free {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
  };
  explicit CurlUrl(CURLU* url) : url_(url) {}
  std::string part(CURLUPart which, unsigned flags = 0) const;

  std::unique_ptr<CURLU, Free> url_;
};

} // namespace palvane::net
