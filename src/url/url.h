#pragma once

#include "url/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace palvane::url {

// A URL parsed by the WHATWG URL Standard. The accessors follow the web's URL
// object; where the web gives "" for both "absent" and "empty", an optional
// accessor tells the two apart.
class Url {
public:
  // Parses `input` (any bytes; invalid UTF-8 reads as U+FFFD), relative to
  // `base` when given. nullopt when the input is not a valid URL.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  // The serialisation, with and without the fragment.
  std::string href() const;
  std::string href_without_fragment() const;

  // "https", and "https:" as the web's protocol.
  const std::string& scheme() const { return record_.scheme; }
  std::string protocol() const { return record_.scheme + ":"; }

  const std::string& username() const { return record_.username; }
  const std::string& password() const { return record_.password; }

  // The serialised host (lower-case domain, dotted IPv4, bracketed IPv6, or an
  // opaque host); nullopt when the URL has none. File URLs may have "".
  const std::optional<std::string>& host() const { return record_.host; }
  // The host text, "" when there is none.
  std::string hostname() const { return record_.host.value_or(std::string()); }
  // The web's "host": hostname, then ":port" when the URL has a port.
  std::string host_with_port() const;
  // nullopt when absent or the scheme's default (default ports are dropped).
  std::optional<std::uint16_t> port() const { return record_.port; }

  std::string pathname() const;

  // Without the "?": nullopt for no query, "" for a lone "?".
  const std::optional<std::string>& query() const { return record_.query; }
  // The web's "search": "?" and the query, or "" when the query is absent or empty.
  std::string search() const;

  // Without the "#": nullopt for no fragment, "" for a lone "#".
  const std::optional<std::string>& fragment() const { return record_.fragment; }
  // The web's "hash": "#" and the fragment, or "" when it is absent or empty.
  std::string hash() const;

  // "scheme://host[:port]" for http, https, ws, wss and ftp, and that of the
  // inner URL for a blob URL wrapping an http or https URL; "null" otherwise.
  std::string origin() const;

  bool is_special() const { return record_.is_special(); }
  bool has_opaque_path() const { return record_.has_opaque_path(); }

  // Removes the last path segment when it is empty ("/a/" becomes "/a").
  // Does nothing to an opaque path.
  void pop_if_empty();
  // Appends one segment holding `name` literally: tab, LF and CR are dropped,
  // then everything that could end or escape a segment is percent-encoded
  // ("/", "\", "%", "?", "#", space, controls, non-ASCII, ...). "." and ".."
  // add nothing. Does nothing to an opaque path.
  void push_path_segment(std::string_view name);

private:
  explicit Url(UrlRecord record) : record_(std::move(record)) {}

  UrlRecord record_;
};

} // namespace palvane::url
