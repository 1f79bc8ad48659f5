/*
 * Wraps libcurl's CURLU URL API. parse and resolve both go through set_url: parse fills a fresh
 * handle, while resolve fills a duplicate of this one so that a relative reference is taken
 * against it. part reads one component and frees libcurl's copy, and same_origin compares scheme,
 * host and effective port.
 */
#include "net/curl_url.h"

#include "net/headers.h"

namespace palvane::net {

namespace {

// The scheme is checked by us on every hop, so the parser accepts any.
constexpr unsigned parse_flags = CURLU_NON_SUPPORT_SCHEME;

// Takes ownership of url: on failure it is cleaned up here, so callers never free it. A null
// handle from curl_url or curl_url_dup is reported as out of memory.
std::expected<CURLU*, std::string> set_url(CURLU* url, std::string_view text, unsigned flags) {
  if (url == nullptr) {
    return std::unexpected("Out of memory.");
  }
  // The temporary std::string supplies the terminating NUL that a string_view lacks.
  CURLUcode result = curl_url_set(url, CURLUPART_URL, std::string{text}.c_str(), flags);
  if (result != CURLUE_OK) {
    curl_url_cleanup(url);
    return std::unexpected(std::string{curl_url_strerror(result)});
  }
  return url;
}

} // namespace

std::expected<CurlUrl, std::string> CurlUrl::parse(std::string_view absolute) {
  auto url = set_url(curl_url(), absolute, parse_flags);
  if (!url) {
    return std::unexpected(url.error());
  }
  return CurlUrl{*url};
}

std::expected<CurlUrl, std::string> CurlUrl::resolve(std::string_view reference) const {
  // As libcurl treats a Location it follows: spaces and other bytes are percent-encoded.
  auto url = set_url(curl_url_dup(url_.get()), reference,
                     parse_flags | CURLU_URLENCODE | CURLU_ALLOW_SPACE);
  if (!url) {
    return std::unexpected(url.error());
  }
  return CurlUrl{*url};
}

// Any failure, including a part the URL does not have, yields an empty string.
std::string CurlUrl::part(CURLUPart which, unsigned flags) const {
  char* value = nullptr;
  if (curl_url_get(url_.get(), which, &value, flags) != CURLUE_OK || value == nullptr) {
    return {};
  }
  std::string result{value};
  curl_free(value);
  return result;
}

std::string CurlUrl::scheme() const {
  return part(CURLUPART_SCHEME);
}

std::string CurlUrl::host() const {
  return part(CURLUPART_HOST);
}

std::string CurlUrl::text() const {
  return part(CURLUPART_URL);
}

bool CurlUrl::same_origin(const CurlUrl& other) const {
  return scheme() == other.scheme() && same_name(host(), other.host()) &&
         part(CURLUPART_PORT, CURLU_DEFAULT_PORT) == other.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

} // namespace palvane::net
