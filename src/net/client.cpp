/*
 * Sends one HTTP request through libcurl and follows redirects in its own loop rather than letting
 * libcurl do it. create runs libcurl's global setup once and binds the roots to trust; send checks
 * the method, headers and time limit, then repeats hops on a single easy handle. Each hop checks
 * the scheme, works out the time still left against one deadline fixed at the start, picks a proxy
 * for the current host and calls run_hop. On a redirect, the Location is resolved against the
 * address that answered, offered to the request's hop_rule, and the resend data is adjusted before
 * the next hop. get_kept_body wraps a single GET on a client of its own.
 */
#include "net/client.h"

#include "net/hop.h"
#include "net/proxy.h"
#include "net/redact.h"
#include "net/redirect.h"
#include "net/trusted_roots.h"

#include <curl/curl.h>
#include <memory>

namespace palvane::net {

namespace {

// Every failure text passes through without_credentials before it is returned.
NoResponse failure(const std::string& description) {
  return {NoResponse::Reason::failed, without_credentials(description)};
}

// One bad header refuses the whole request, e.g. the name "X Test" fails because a space is not a
// token character; the user agent's value is checked the same way.
bool sendable(const Request& request) {
  for (const Header& header : request.headers) {
    if (!is_token(header.name) || !is_sendable_value(header.value)) {
      return false;
    }
  }
  return !request.user_agent || is_sendable_value(*request.user_agent);
}

struct FreeEasy {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

// The static result is computed once, so a failed initialisation is reported again on every later
// call.
std::expected<Client, std::string> Client::create() {
  // Once per process; a function-local static makes the first call thread-safe.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) {
    return std::unexpected("Could not initialise the HTTP client: " +
                           std::string{curl_easy_strerror(initialised)});
  }
  return Client{TrustedRoots::embedded()};
}

// On failure the given roots are never stored and the error from create is passed on.
std::expected<Client, std::string> Client::create(std::shared_ptr<const TrustedRoots> roots) {
  auto client = create();
  if (client) {
    client->roots_ = std::move(roots);
  }
  return client;
}

Outcome Client::send(const Request& request) const {
  using namespace std::chrono;
  // The deadline is fixed once, so every hop draws on the same time budget.
  auto deadline = steady_clock::now() + request.time_limit;
  if (request.time_limit <= milliseconds::zero()) {
    return std::unexpected(failure("The time limit must be longer than zero."));
  }
  if (!is_token(request.method)) {
    return std::unexpected(failure("The request method is not a valid HTTP method."));
  }
  if (!sendable(request)) {
    return std::unexpected(failure("A request header cannot be sent as it stands."));
  }
  url::Url url = request.url;
  // One easy handle per send, reused for every hop and freed by FreeEasy on every return path.
  std::unique_ptr<CURL, FreeEasy> easy{curl_easy_init()};
  if (!easy) {
    return std::unexpected(failure("Could not create a libcurl handle."));
  }

  Resend next{request.method, request.body, request.headers};
  for (int redirects = 0;; ++redirects) {
    const std::string& scheme = url.scheme();
    if (scheme != "http" && scheme != "https") {
      // Checked on every hop because a redirect target can carry any scheme.
      return std::unexpected(failure(redirects == 0
                                         ? "Only http and https addresses are supported."
                                         : "A redirect led to " + url.href_without_fragment() +
                                               ", which is not an http or https address."));
    }
    // Rounding up gives a final fraction its own millisecond, e.g. 0.4 ms left becomes 1 ms rather
    // than an immediate timeout.
    auto time_left = ceil<milliseconds>(deadline - steady_clock::now());
    if (time_left <= milliseconds::zero()) {
      return std::unexpected(NoResponse{NoResponse::Reason::timed_out,
                                        "The time limit of " +
                                            std::to_string(request.time_limit.count()) +
                                            " ms ran out before the response arrived."});
    }
    // Chosen again for each hop, since a redirect can change the scheme or host.
    auto proxy = choose_proxy(scheme, url.hostname(), process_environment);
    Hop hop = run_hop(easy.get(), {url, next, request.user_agent, proxy, time_left,
                                   request.follow_redirects, request.body_mode, *roots_});
    // Without a redirect to follow, this hop's outcome, response or failure, is the result.
    if (!hop.redirect) {
      return std::move(hop.outcome);
    }
    // The count is of redirects already followed, so the one after the limit fails rather than
    // being requested.
    if (redirects == max_redirects) {
      return std::unexpected(
          failure("The server redirected more than " + std::to_string(max_redirects) + " times."));
    }
    // The same parser as every rule, against the address that answered.
    auto target = url::Url::parse(*hop.outcome->headers.find("Location"), &url);
    // The Location is resolved against the answering URL, so relative targets land on that server.
    if (!target) {
      return std::unexpected(failure("The redirect address is not a valid URL."));
    }
    // The rule sees each redirect target before any request goes to it; a returned text ends the
    // send as refused, carrying that text.
    if (request.hop_rule) {
      if (auto refusal = request.hop_rule(*target)) {
        return std::unexpected(NoResponse{NoResponse::Reason::refused, std::move(*refusal)});
      }
    }
    // The resend data is adjusted from the status and from whether the origin changes, before url
    // moves on to the target.
    follow_redirect(next, hop.outcome->status, url.origin() != target->origin());
    url = std::move(*target);
  }
}

// Creates a client for this call alone; a client error is passed on as text rather than as an
// Outcome.
std::expected<Outcome, std::string> get_kept_body(url::Url url,
                                                  std::chrono::milliseconds time_limit,
                                                  std::size_t cap, std::string_view user_agent,
                                                  HopRule hop_rule) {
  const auto client = Client::create();
  if (!client) {
    return std::unexpected(client.error());
  }
  Request request("GET", std::move(url), time_limit);
  request.user_agent = std::string(user_agent);
  request.body_mode = KeepBody{cap};
  request.hop_rule = std::move(hop_rule);
  return client->send(request);
}

} // namespace palvane::net
