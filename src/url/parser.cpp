/*
 * Runs the URL Standard's parsing state machine over a prepared copy of the input. Parser keeps
 * one position, the current State and a scratch buffer. run calls step once per position, and each
 * handler reads the character there, may fill fields of url_ or buffer_, and picks the next state.
 * A handler returns false to fail the whole parse, and steps the position back when the next state
 * must see the same character again. The position goes one past the end, where the character reads
 * as eof, so every state gets a final call. The states that dereference base_ are reached only
 * after base_ has been checked for null.
 */
#include "url/parser.h"

#include "text/utf8.h"
#include "url/host.h"
#include "url/path.h"
#include "url/percent_encode.h"

#include <cstddef>
#include <string>
#include <utility>

namespace palvane::url {
namespace {

constexpr int eof = -1;

// Every byte at or below 0x20 counts, so both NUL and space are trimmed.
bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}
bool is_ascii_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
char to_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Trims leading and trailing C0 controls and spaces, drops every tab and newline,
// and makes the bytes well-formed UTF-8.
std::string prepare_input(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_c0_control_or_space(input.back())) {
    input.remove_suffix(1);
  }
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) {
      cleaned += c;
    }
  }
  return text::lossy_utf8(cleaned);
}

// Each value has a handler of the same name, and step dispatches to it.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

class Parser {
public:
  Parser(std::string input, const UrlRecord* base) : input_(std::move(input)), base_(base) {}

  // The position is advanced after each step. The loop ends after the step that ran at or past the
  // end, which is the eof call. A handler that moved the position back makes the next step read
  // that character again.
  std::optional<UrlRecord> run() {
    while (true) {
      if (!step()) {
        return std::nullopt;
      }
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) {
        return std::move(url_);
      }
      ++pointer_;
    }
  }

private:
  int c() const { return at(pointer_); }
  // Positions out of range, negative or past the end, read as eof.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size())
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
               : eof;
  }
  // remaining() is the text after the current character; from_pointer() includes the current
  // character.
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  std::string_view from_pointer() const {
    const auto here = static_cast<std::size_t>(pointer_);
    return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  // A backslash acts as a slash only for special schemes.
  bool is_special_backslash() const { return url_.is_special() && c() == '\\'; }
  bool ends_authority() const {
    return c() == eof || c() == '/' || c() == '?' || c() == '#' || is_special_backslash();
  }
  void begin_query() {
    url_.query = std::string();
    state_ = State::query;
  }
  void begin_fragment() {
    url_.fragment = std::string();
    state_ = State::fragment;
  }

  bool step() {
    switch (state_) {
    case State::scheme_start:
      return scheme_start();
    case State::scheme:
      return scheme();
    case State::no_scheme:
      return no_scheme();
    case State::special_relative_or_authority:
      return special_relative_or_authority();
    case State::path_or_authority:
      return path_or_authority();
    case State::relative:
      return relative();
    case State::relative_slash:
      return relative_slash();
    case State::special_authority_slashes:
      return special_authority_slashes();
    case State::special_authority_ignore_slashes:
      return special_authority_ignore_slashes();
    case State::authority:
      return authority();
    case State::host:
      return host();
    case State::port:
      return port();
    case State::file:
      return file();
    case State::file_slash:
      return file_slash();
    case State::file_host:
      return file_host();
    case State::path_start:
      return path_start();
    case State::path:
      return path();
    case State::opaque_path:
      return opaque_path();
    case State::query:
      return query();
    case State::fragment:
      return fragment();
    }
    return false;
  }

  bool scheme_start() {
    if (is_ascii_alpha(c())) {
      buffer_ += to_lower(c());
      state_ = State::scheme;
    } else {
      state_ = State::no_scheme;
      --pointer_;
    }
    return true;
  }

  bool scheme() {
    const int ch = c();
    if (is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == '+' || ch == '-' || ch == '.') {
      buffer_ += to_lower(ch);
      return true;
    }
    if (ch != ':') {
      // Not a scheme after all: start over, reading the input as relative.
      buffer_.clear();
      state_ = State::no_scheme;
      // Uses -1 so that the increment in run restarts reading at position 0.
      pointer_ = -1;
      return true;
    }
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (url_.is_special() && base_ != nullptr && base_->scheme == url_.scheme) {
      state_ = State::special_relative_or_authority;
    } else if (url_.is_special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      // With no slash after the scheme the path is opaque, as in "mailto:x".
      url_.path = std::string();
      state_ = State::opaque_path;
    }
    return true;
  }

  bool no_scheme() {
    // Relative input fails without a base. It also fails with an opaque-path base unless the input
    // is a fragment: "#x" against "mailto:a" keeps the base path and query and sets only the
    // fragment.
    if (base_ == nullptr || (base_->has_opaque_path() && c() != '#')) {
      return false;
    }
    if (base_->has_opaque_path()) {
      url_.scheme = base_->scheme;
      url_.path = base_->path;
      url_.query = base_->query;
      begin_fragment();
    } else {
      state_ = base_->scheme == "file" ? State::file : State::relative;
      --pointer_;
    }
    return true;
  }

  bool special_relative_or_authority() {
    if (c() == '/' && remaining().starts_with('/')) {
      state_ = State::special_authority_ignore_slashes;
      ++pointer_;
    } else {
      state_ = State::relative;
      --pointer_;
    }
    return true;
  }

  bool path_or_authority() {
    if (c() == '/') {
      state_ = State::authority;
    } else {
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  bool relative() {
    url_.scheme = base_->scheme;
    // A leading slash (or a backslash for special schemes) replaces the base path from the root.
    // Otherwise the base's authority, path and query are copied first.
    if (c() == '/' || is_special_backslash()) {
      state_ = State::relative_slash;
      return true;
    }
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c() == '?') {
      begin_query();
    } else if (c() == '#') {
      begin_fragment();
    } else if (c() != eof) {
      // Any other character starts a path relative to the base's directory: the base query is
      // dropped and its last segment removed. For example, base path /a/b with input "c" gives
      // /a/c.
      url_.query.reset();
      shorten_path(url_);
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  bool relative_slash() {
    if (url_.is_special() && (c() == '/' || c() == '\\')) {
      state_ = State::special_authority_ignore_slashes;
    } else if (c() == '/') {
      state_ = State::authority;
    } else {
      copy_authority_from_base();
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  bool special_authority_slashes() {
    state_ = State::special_authority_ignore_slashes;
    // Consumes "//" when present; otherwise it steps back so the ignore-slashes state sees the
    // same character.
    if (c() == '/' && remaining().starts_with('/')) {
      ++pointer_;
    } else {
      --pointer_;
    }
    return true;
  }

  bool special_authority_ignore_slashes() {
    // Skips any run of slashes and backslashes.
    if (c() != '/' && c() != '\\') {
      state_ = State::authority;
      --pointer_;
    }
    return true;
  }

  bool authority() {
    // Each '@' flushes the buffered text into userinfo. An earlier '@' is kept as "%40" at the
    // front of the buffer, so "a@b@host" gives username "a%40b". Only the first ':' across all
    // flushes separates the username from the password.
    if (c() == '@') {
      if (at_sign_seen_) {
        buffer_.insert(0, "%40");
      }
      at_sign_seen_ = true;
      for (char ch : buffer_) {
        if (ch == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        auto& target = password_token_seen_ ? url_.password : url_.username;
        append_percent_encoded(target, std::string_view(&ch, 1), EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (ends_authority()) {
      if (at_sign_seen_ && buffer_.empty()) {
        return false;
      }
      // Moves back to just before the buffered text so that the host state reads it again after
      // run's increment. When there was no '@', this is the whole authority.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::host;
    } else {
      buffer_ += static_cast<char>(c());
    }
    return true;
  }

  bool host() {
    // Colons inside brackets belong to an IPv6 address and do not start a port.
    if (c() == ':' && !inside_brackets_) {
      if (buffer_.empty()) {
        return false;
      }
      url_.host = parse_host(buffer_, url_.is_special());
      if (!url_.host) {
        return false;
      }
      buffer_.clear();
      state_ = State::port;
    } else if (ends_authority()) {
      // Steps back so that path_start sees the terminator.
      --pointer_;
      // Only special schemes reject an empty host here.
      if (url_.is_special() && buffer_.empty()) {
        return false;
      }
      url_.host = parse_host(buffer_, url_.is_special());
      if (!url_.host) {
        return false;
      }
      buffer_.clear();
      state_ = State::path_start;
    } else {
      if (c() == '[') {
        inside_brackets_ = true;
      } else if (c() == ']') {
        inside_brackets_ = false;
      }
      buffer_ += static_cast<char>(c());
    }
    return true;
  }

  bool port() {
    if (is_ascii_digit(c())) {
      buffer_ += static_cast<char>(c());
      return true;
    }
    if (!ends_authority()) {
      return false;
    }
    if (!buffer_.empty()) {
      unsigned long value = 0;
      for (char digit : buffer_) {
        value = value * 10 + static_cast<unsigned long>(digit - '0');
        // The port is checked after each digit, so a long run of digits fails before the value can
        // overflow.
        if (value > 65535) {
          return false;
        }
      }
      const auto port = static_cast<std::uint16_t>(value);
      if (default_port(url_.scheme) == port) {
        url_.port.reset();
      } else {
        url_.port = port;
      }
      buffer_.clear();
    }
    state_ = State::path_start;
    --pointer_;
    return true;
  }

  bool file() {
    url_.scheme = "file";
    // The host starts empty and is replaced if the base or the input supplies one.
    url_.host = std::string();
    if (c() == '/' || c() == '\\') {
      state_ = State::file_slash;
      return true;
    }
    if (base_ == nullptr || base_->scheme != "file") {
      state_ = State::path;
      --pointer_;
      return true;
    }
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c() == '?') {
      begin_query();
    } else if (c() == '#') {
      begin_fragment();
    } else if (c() != eof) {
      url_.query.reset();
      // A relative file path that starts with a drive letter discards the base path; otherwise
      // only the base's last segment is removed.
      if (!starts_with_windows_drive_letter(from_pointer())) {
        shorten_path(url_);
      } else {
        url_.segments().clear();
      }
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  bool file_slash() {
    if (c() == '/' || c() == '\\') {
      state_ = State::file_host;
      return true;
    }
    // "/x" against a file base keeps the base's host. If the base path starts with a normalized
    // drive letter, that drive is kept too, unless the input names its own.
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      const auto& base_segments = base_->segments();
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_segments.empty() &&
          is_normalized_windows_drive_letter(base_segments[0])) {
        url_.segments().push_back(base_segments[0]);
      }
    }
    state_ = State::path;
    --pointer_;
    return true;
  }

  bool file_host() {
    if (c() != eof && c() != '/' && c() != '\\' && c() != '?' && c() != '#') {
      buffer_ += static_cast<char>(c());
      return true;
    }
    --pointer_;
    if (is_windows_drive_letter(buffer_)) {
      // The drive letter stays in the buffer and becomes the first path segment.
      state_ = State::path;
      return true;
    }
    if (buffer_.empty()) {
      url_.host = std::string();
    } else {
      url_.host = parse_host(buffer_, true);
      if (!url_.host) {
        return false;
      }
      // "localhost" maps to the empty host.
      if (*url_.host == "localhost") {
        url_.host = std::string();
      }
      buffer_.clear();
    }
    state_ = State::path_start;
    return true;
  }

  bool path_start() {
    if (url_.is_special()) {
      state_ = State::path;
      if (c() != '/' && c() != '\\') {
        --pointer_;
      }
    } else if (c() == '?') {
      begin_query();
    } else if (c() == '#') {
      begin_fragment();
    } else if (c() != eof) {
      state_ = State::path;
      if (c() != '/') {
        --pointer_;
      }
    }
    return true;
  }

  bool path() {
    // Characters collect percent-encoded in buffer_. A slash, '?', '#' or eof closes the segment.
    const bool slash = c() == '/' || is_special_backslash();
    if (!slash && c() != eof && c() != '?' && c() != '#') {
      const char ch = static_cast<char>(c());
      append_percent_encoded(buffer_, std::string_view(&ch, 1), EncodeSet::path);
      return true;
    }
    auto& segments = url_.segments();
    // ".." removes the last segment. When it is not followed by a slash, an empty segment is
    // added, so "/a/b/.." gives "/a/".
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      if (!slash) {
        segments.emplace_back();
      }
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) {
        segments.emplace_back();
      }
    } else {
      // A drive letter in the first segment of a file URL is normalized, so "C|" becomes "C:".
      if (url_.scheme == "file" && segments.empty() && is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      segments.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (c() == '?') {
      begin_query();
    } else if (c() == '#') {
      begin_fragment();
    }
    return true;
  }

  bool opaque_path() {
    if (c() == '?') {
      begin_query();
    } else if (c() == '#') {
      begin_fragment();
    } else if (c() != eof) {
      const char ch = static_cast<char>(c());
      // Opaque paths encode only C0 controls and bytes above 0x7E.
      append_percent_encoded(std::get<std::string>(url_.path), std::string_view(&ch, 1),
                             EncodeSet::c0_control);
    }
    return true;
  }

  bool query() {
    // The query is buffered raw and encoded as a whole when it ends. For special schemes the set
    // also encodes "'".
    if (c() == '#' || c() == eof) {
      append_percent_encoded(*url_.query, buffer_,
                             url_.is_special() ? EncodeSet::special_query : EncodeSet::query);
      buffer_.clear();
      if (c() == '#') {
        begin_fragment();
      }
    } else {
      buffer_ += static_cast<char>(c());
    }
    return true;
  }

  bool fragment() {
    if (c() != eof) {
      const char ch = static_cast<char>(c());
      append_percent_encoded(*url_.fragment, std::string_view(&ch, 1), EncodeSet::fragment);
    }
    return true;
  }

  // Holds the prepared input; every handler reads it through at().
  std::string input_;
  const UrlRecord* base_;
  UrlRecord url_;
  State state_ = State::scheme_start;
  std::string buffer_;
  // Signed so that it can step back to -1 before the first character.
  std::ptrdiff_t pointer_ = 0;
  // Set after the first '@'; any later '@' in the authority is encoded into userinfo.
  bool at_sign_seen_ = false;
  // Set on '[' and cleared on ']' while the host is read.
  bool inside_brackets_ = false;
  // Set at the first ':' of the userinfo; every later byte goes to the password.
  bool password_token_seen_ = false;
};

} // namespace

std::optional<UrlRecord> parse_url_record(std::string_view input, const UrlRecord* base) {
  // The input is trimmed, stripped of tabs and newlines and made valid UTF-8 before any state
  // runs.
  return Parser(prepare_input(input), base).run();
}

} // namespace palvane::url
