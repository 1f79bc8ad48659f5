#pragma once

#include "net/headers.h"
#include "url/url.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace palvane::net {

// Keep the body in memory; a longer body is not kept and counts as too long.
struct KeepBody {
  std::size_t cap;
  // Whether the body of a reply with this final status is read at all (unset: always). A body
  // nobody reads is not waited for.
  std::function<bool(int status)> wanted = nullptr;
};

// Hand the body to a sink chunk by chunk; the sink returns false to stop the transfer.
struct StreamBody {
  std::function<bool(std::string_view chunk)> sink;
  // Sees the final response's status and headers before any chunk reaches the sink; false ends
  // the request with the body unread. Lets a caller refuse a body before it prepares for it.
  std::function<bool(int status, const Headers& headers)> head = nullptr;
};

// End the request once the final response head has arrived; the body is never read.
struct HeadOnly {};

using BodyMode = std::variant<KeepBody, StreamBody, HeadOnly>;

inline constexpr std::size_t default_body_cap = 8 * 1024 * 1024;

// Asked about the address of each redirect before it is followed: a sentence refuses the hop and
// becomes the outcome, so a rule judged on the first address holds for every later one.
using HopRule = std::function<std::optional<std::string>(const url::Url& next)>;

struct Request {
  // The time limit covers the whole request: every redirect hop, the head and the body.
  Request(std::string method, url::Url url, std::chrono::milliseconds time_limit)
      : method(std::move(method)), url(std::move(url)), time_limit(time_limit) {}

  std::string method;
  // libcurl is given this URL's serialisation, so it reads the address the rules read.
  url::Url url;
  std::chrono::milliseconds time_limit;
  Headers headers;
  std::optional<std::string> body;
  bool follow_redirects = true;
  // No User-Agent header is sent unless one is given.
  std::optional<std::string> user_agent;
  BodyMode body_mode = KeepBody{default_body_cap};
  HopRule hop_rule = nullptr;
};

enum class BodyState {
  complete,  // all of it; the bytes are kept only with KeepBody
  failed,    // the transfer broke off mid-body
  too_long,  // longer than KeepBody's cap
  timed_out, // the time limit ran out mid-body
  stopped,   // the sink asked to stop
  not_read,  // HeadOnly, or StreamBody's head check declined the body
};

struct Body {
  BodyState state = BodyState::not_read;
  std::string bytes;
  std::string description; // for failed and timed_out
};

struct Response {
  int status = 0;
  Headers headers;
  std::string url; // the final address, after redirects, serialised
  std::chrono::steady_clock::time_point head_arrived;
  Body body;
};

struct NoResponse {
  // refused: the request's hop rule turned a redirect down; the description is its sentence.
  // foreign_listener: the connection reached another user's program on this computer;
  // unverified_listener: a program on this computer whose user could not be told. Neither was
  // sent a byte of the request.
  enum class Reason { timed_out, failed, refused, foreign_listener, unverified_listener };
  Reason reason = Reason::failed;
  std::string description; // never holds a user name or password
};

using Outcome = std::expected<Response, NoResponse>;

} // namespace palvane::net
