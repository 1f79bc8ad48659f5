/*
 * Url wraps one UrlRecord that only parse can create, through the private constructor. parse turns
 * input into a record with parse_url_record. The string accessors then serialise that record
 * through the serializer functions, and each call builds its text anew. pop_if_empty and
 * push_path_segment edit the record's segment list in place, so later calls to href or pathname
 * show the changed path.
 */
#include "url/url.h"

#include "url/parser.h"
#include "url/path.h"
#include "url/percent_encode.h"
#include "url/serializer.h"

namespace palvane::url {

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  // The base is passed on as its record, so a relative input resolves against it; with no base,
  // only an absolute input can parse.
  auto record = parse_url_record(input, base != nullptr ? &base->record_ : nullptr);
  if (!record) {
    return std::nullopt;
  }
  return Url(std::move(*record));
}

std::string Url::href() const {
  return serialize_url(record_, false);
}

std::string Url::href_without_fragment() const {
  return serialize_url(record_, true);
}

std::string Url::host_with_port() const {
  std::string out = hostname();
  // ":port" is added only when both a host and a port are present, e.g. host "example.com" with
  // port 8080 gives "example.com:8080"; a dropped default port leaves just the host.
  if (record_.host && record_.port) {
    out += ':';
    out += std::to_string(*record_.port);
  }
  return out;
}

std::string Url::pathname() const {
  return serialize_path(record_);
}

std::string Url::search() const {
  // An absent query and a lone "?" both give "", so "?" is written only in front of text; query()
  // is the accessor that tells those two cases apart.
  return record_.query && !record_.query->empty() ? "?" + *record_.query : std::string();
}

std::string Url::hash() const {
  return record_.fragment && !record_.fragment->empty() ? "#" + *record_.fragment : std::string();
}

std::string Url::origin() const {
  return serialize_origin(record_);
}

void Url::pop_if_empty() {
  // An opaque path has no segment list to edit, so it is left untouched.
  if (record_.has_opaque_path()) {
    return;
  }
  auto& segments = record_.segments();
  if (!segments.empty() && segments.back().empty()) {
    segments.pop_back();
  }
}

void Url::push_path_segment(std::string_view name) {
  if (record_.has_opaque_path()) {
    return;
  }
  // Tab, LF and CR are dropped before the dot test, so ".\n." becomes ".." and adds nothing.
  std::string literal;
  for (char c : name) {
    if (c != '\t' && c != '\n' && c != '\r') {
      literal += c;
    }
  }
  if (literal == "." || literal == "..") {
    return;
  }
  // A file URL's first segment "C|" would read back as the drive "C:", so its "|" is encoded.
  const bool pipe_drive = record_.scheme == "file" && record_.segments().empty() &&
                          is_windows_drive_letter(literal) && literal[1] == '|';
  std::string segment;
  for (char c : literal) {
    const auto byte = static_cast<unsigned char>(c);
    // "/" and backslash would split the segment when read back, "%" would decode.
    if (in_encode_set(byte, EncodeSet::path) || c == '/' || c == '\\' || c == '%' ||
        (pipe_drive && c == '|')) {
      // e.g. "a/b%" is stored as "a%2Fb%25", so it reads back as a single segment holding the same
      // text.
      append_percent_encoded_byte(segment, byte);
    } else {
      segment += c;
    }
  }
  record_.segments().push_back(std::move(segment));
}

} // namespace palvane::url
