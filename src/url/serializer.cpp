#include "url/serializer.h"

#include "url/parser.h"

namespace palvane::url {

std::string serialize_path(const UrlRecord& url) {
  if (url.has_opaque_path()) {
    // Opaque paths are stored already encoded and are returned unchanged.
    return std::get<std::string>(url.path);
  }
  std::string out;
  // Each segment gets a leading '/', so segments {"a", ""} give "/a/" and an empty list gives "".
  for (const auto& segment : url.segments()) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string serialize_url(const UrlRecord& url, bool exclude_fragment) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // The '@' is written when either the username or the password is non-empty; an empty password
    // also leaves out its ':'.
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) {
        out += ':';
        out += url.password;
      }
      out += '@';
    }
    out += *url.host;
    if (url.port) {
      out += ':';
      out += std::to_string(*url.port);
    }
  } else if (!url.has_opaque_path() && url.segments().size() > 1 && url.segments()[0].empty()) {
    // Keeps "web+demo:/.//p" from reading back as a URL with host "p".
    out += "/.";
  }
  out += serialize_path(url);
  if (url.query) {
    out += '?';
    out += *url.query;
  }
  if (!exclude_fragment && url.fragment) {
    out += '#';
    out += *url.fragment;
  }
  return out;
}

std::string serialize_origin(const UrlRecord& url) {
  if (url.scheme == "blob") {
    // A blob URL has the origin of the URL in its path, but only for http and https. Anything
    // else, including a failed parse, gives "null".
    const auto inner = parse_url_record(serialize_path(url), nullptr);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) {
      return serialize_origin(*inner);
    }
    return "null";
  }
  // File URLs and non-special schemes give "null".
  if (!url.is_special() || url.scheme == "file") {
    return "null";
  }
  std::string out = url.scheme + "://" + url.host.value_or(std::string());
  // A port appears only when it is not the default, since the parser drops default ports.
  if (url.port) {
    out += ':';
    out += std::to_string(*url.port);
  }
  return out;
}

} // namespace palvane::url
