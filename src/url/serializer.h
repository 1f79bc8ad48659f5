#pragma once

#include "url/record.h"

#include <string>

namespace palvane::url {

// The opaque path as is, or "/" before each segment.
std::string serialize_path(const UrlRecord& url);

std::string serialize_url(const UrlRecord& url, bool exclude_fragment);

// "scheme://host[:port]" for http, https, ws, wss and ftp (and for blob URLs
// wrapping an http or https URL); "null" for every opaque origin.
std::string serialize_origin(const UrlRecord& url);

} // namespace palvane::url
