#include "net/hop.h"

#include "net/local_peer.h"
#include "net/redact.h"
#include "platform/tcp_reset.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace palvane::net {

namespace {

using Clock = std::chrono::steady_clock;

// Why the hop was ended on purpose (libcurl then reports a write error).
enum class Stop { none, redirect, head_only, too_long, sink, head_declined, unclear_length };

struct Transfer {
  Transfer(CURL* easy, const HopRequest& request, std::chrono::milliseconds time_left,
           std::optional<std::chrono::milliseconds> connect_limit)
      : easy(easy), request(request), time_left(time_left), connect_limit(connect_limit),
        address(request.url.href_without_fragment()) {}

  CURL* easy;
  const HopRequest& request;
  std::chrono::milliseconds time_left; // for this connection's try
  std::optional<std::chrono::milliseconds> connect_limit;
  std::string address; // what libcurl is given
  std::vector<Header> fields;
  int status = 0;
  bool head_done = false;
  Clock::time_point head_arrived;
  Stop stop = Stop::none;
  std::string bytes;
  std::exception_ptr caller_error;    // thrown by a StreamBody callback
  std::vector<curl_socket_t> sockets; // opened for this try, the connection's among them
  bool peer_judged = false;
  std::optional<NoResponse> refused_peer;
  bool worth_reconnecting = false; // what refused_peer says of a fresh connection
};

std::string_view trim(std::string_view text) {
  auto start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::optional<unsigned long long> content_length(const Headers& headers) {
  auto value = headers.find("Content-Length");
  if (!value) {
    return std::nullopt;
  }
  unsigned long long length = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (error != std::errc{} || end != value->data() + value->size()) {
    return std::nullopt;
  }
  return length;
}

// libcurl would take the digits that lead "1000abc", or one of two lengths that differ; such a
// body's end is anybody's guess.
bool has_unclear_length(const std::vector<Header>& fields) {
  std::optional<std::string_view> first;
  for (const Header& field : fields) {
    if (!same_name(field.name, "Content-Length")) {
      continue;
    }
    const std::string_view value = field.value;
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos ||
        (first && *first != value)) {
      return true;
    }
    first = value;
  }
  return false;
}

Stop stop_at_head(const Transfer& transfer, const Headers& headers) {
  if (has_unclear_length(transfer.fields)) {
    return Stop::unclear_length;
  }
  if (transfer.request.follow_redirects && is_followed_redirect(transfer.status)) {
    if (auto location = headers.find("Location"); location && !location->empty()) {
      return Stop::redirect;
    }
  }
  if (std::holds_alternative<HeadOnly>(transfer.request.body_mode)) {
    return Stop::head_only;
  }
  if (auto* stream = std::get_if<StreamBody>(&transfer.request.body_mode); stream && stream->head) {
    return stream->head(transfer.status, headers) ? Stop::none : Stop::head_declined;
  }
  // A HEAD reply, a 204 and a 304 announce a length but carry no body.
  bool bodiless =
      transfer.request.send.method == "HEAD" || transfer.status == 204 || transfer.status == 304;
  if (auto* keep = std::get_if<KeepBody>(&transfer.request.body_mode)) {
    if (keep->wanted && !keep->wanted(transfer.status)) {
      return Stop::head_declined;
    }
    if (auto length = content_length(headers); length && !bodiless && *length > keep->cap) {
      return Stop::too_long;
    }
  }
  return Stop::none;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  if (transfer.head_done) {
    return length; // trailers after a chunked body
  }
  std::string_view line{data, length};
  while (line.ends_with('\n') || line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  if (line.starts_with("HTTP/")) {
    transfer.fields.clear(); // a new head: an informational one came before
    return length;
  }
  if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
      return length;
    }
    transfer.status = static_cast<int>(status);
    transfer.head_done = true;
    transfer.head_arrived = Clock::now();
    try {
      transfer.stop = stop_at_head(transfer, Headers{transfer.fields});
    } catch (...) {
      transfer.caller_error = std::current_exception(); // rethrown once libcurl has returned
      return 0;
    }
    return transfer.stop == Stop::none ? length : 0;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !transfer.fields.empty()) {
    transfer.fields.back().value.append(" ").append(trim(line)); // obsolete line folding
    return length;
  }
  if (auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.fields.push_back(
        {std::string{line.substr(0, colon)}, std::string{trim(line.substr(colon + 1))}});
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view chunk{data, size * count};
  if (auto* keep = std::get_if<KeepBody>(&transfer.request.body_mode)) {
    if (chunk.size() > keep->cap - transfer.bytes.size()) {
      transfer.stop = Stop::too_long;
      return 0;
    }
    transfer.bytes.append(chunk);
    return chunk.size();
  }
  if (auto* stream = std::get_if<StreamBody>(&transfer.request.body_mode)) {
    try {
      if (stream->sink(chunk)) {
        return chunk.size();
      }
      transfer.stop = Stop::sink;
    } catch (...) {
      transfer.caller_error = std::current_exception();
    }
  }
  return 0;
}

// "127.0.0.1:7437", "[::1]:7437".
std::string endpoint_text(std::string_view ip, int port) {
  const std::string host =
      ip.find(':') == std::string_view::npos ? std::string(ip) : "[" + std::string(ip) + "]";
  return host + ":" + std::to_string(port);
}

int on_socket_opened(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<Transfer*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

// An aborted transfer closes its connection, so it is never used again. One that a fresh
// connection may replace is reset, so that it does not take a place in the listener's queue.
void drop_for_a_fresh_one(const Transfer& transfer, const ConnectionEnds& ends) {
  const auto tcp = tcp_ends(ends);
  if (!tcp) {
    return;
  }
  for (const curl_socket_t socket : transfer.sockets) {
    if (platform::reset_when_closed(static_cast<std::intptr_t>(socket), tcp->near, tcp->far)) {
      return;
    }
  }
}

// Called on the connection that will carry the request, once it is made or reused and before
// any byte of the request is written: the peer judged is the one that would read it. With a
// proxy set, libcurl connects to nothing else (NOPROXY is empty), so the request's own choice
// tells which connection this is.
int on_connected(void* user, char* primary_ip, char* local_ip, int primary_port, int local_port) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.peer_judged = true;
  const Route route = transfer.request.proxy ? Route::through_proxy : Route::direct;
  const ConnectionEnds ends{primary_ip, primary_port, local_ip, local_port};
  const auto refusal = refuse_peer(ends, route);
  if (!refusal) {
    return CURL_PREREQFUNC_OK;
  }
  transfer.refused_peer =
      NoResponse{refusal->reason,
                 refused_peer_sentence(refusal->reason, endpoint_text(primary_ip, primary_port))};
  transfer.worth_reconnecting = refusal->worth_reconnecting;
  if (refusal->worth_reconnecting) {
    drop_for_a_fresh_one(transfer, ends);
  }
  return CURL_PREREQFUNC_ABORT;
}

// Methods that carry content send a Content-Length even without a body; HEAD never sends one.
bool carries_payload(const Resend& send) {
  return send.method != "HEAD" &&
         (send.body || send.method == "POST" || send.method == "PUT" || send.method == "PATCH");
}

struct FreeList {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, FreeList>;

bool append(HeaderList& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) {
    return false;
  }
  (void)list.release();
  list.reset(head);
  return true;
}

std::optional<HeaderList> header_list(const Resend& send, bool has_payload) {
  HeaderList list;
  for (const Header& header : send.headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    if (!append(list,
                header.value.empty() ? header.name + ";" : header.name + ": " + header.value)) {
      return std::nullopt;
    }
  }
  // libcurl would add a form Content-Type and an Expect: 100-continue of its own.
  if (has_payload && !send.headers.contains("Content-Type") && !append(list, "Content-Type:")) {
    return std::nullopt;
  }
  if (!send.headers.contains("Expect") && !append(list, "Expect:")) {
    return std::nullopt;
  }
  return list;
}

std::string describe(CURLcode code, const char* errors) {
  return without_credentials(*errors != '\0' ? errors : curl_easy_strerror(code));
}

CURLcode configure(CURL* easy, const HopRequest& request, Transfer& transfer, char* errors,
                   curl_slist* headers) {
  const Resend& send = request.send;
  CURLcode result = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) {
      result = curl_easy_setopt(easy, option, value);
    }
  };

  set(CURLOPT_ERRORBUFFER, errors);
  set(CURLOPT_NOSIGNAL, 1L);
  // A name lookup that stalls is left to end on its own thread, so that no limit waits for it.
  set(CURLOPT_QUICK_EXIT, 1L);
  set(CURLOPT_URL, transfer.address.c_str());
  // The serialisation has its dot segments resolved already; libcurl must not read it again.
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.time_left.count()));
  if (transfer.connect_limit) {
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.connect_limit->count()));
  }
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (result == CURLE_OK) {
    result = request.roots.trust_on(easy);
  }
  // The proxy was chosen by us; an empty NOPROXY keeps libcurl from reading the environment.
  set(CURLOPT_PROXY, request.proxy ? request.proxy->c_str() : "");
  set(CURLOPT_NOPROXY, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_PREREQFUNCTION, on_connected);
  set(CURLOPT_PREREQDATA, &transfer);
  set(CURLOPT_SOCKOPTFUNCTION, on_socket_opened);
  set(CURLOPT_SOCKOPTDATA, &transfer);
  set(CURLOPT_HTTPHEADER, headers);
  if (request.user_agent) {
    set(CURLOPT_USERAGENT, request.user_agent->c_str());
  }
  if (send.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (send.method == "GET" && !send.body) {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    if (carries_payload(send)) {
      std::string_view payload = send.body ? std::string_view{*send.body} : std::string_view{};
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
      set(CURLOPT_POSTFIELDS, payload.data());
    }
    if (send.method != "POST") {
      set(CURLOPT_CUSTOMREQUEST, send.method.c_str());
    }
  }
  return result;
}

Hop conclude(Transfer& transfer, CURLcode result, const char* errors) {
  if (transfer.refused_peer) {
    return {std::unexpected(std::move(*transfer.refused_peer))};
  }
  if (!transfer.head_done) {
    auto reason = result == CURLE_OPERATION_TIMEDOUT ? NoResponse::Reason::timed_out
                                                     : NoResponse::Reason::failed;
    std::string description =
        result == CURLE_OK ? "The server sent no response." : describe(result, errors);
    return {std::unexpected(NoResponse{reason, std::move(description)})};
  }
  Response response{transfer.status,
                    Headers{std::move(transfer.fields)},
                    transfer.address,
                    transfer.head_arrived,
                    {}};
  Body& body = response.body;
  switch (transfer.stop) {
  case Stop::redirect:
    return {std::move(response), true};
  case Stop::unclear_length:
    return {std::unexpected(
        NoResponse{NoResponse::Reason::failed, "The server sent an unclear Content-Length."})};
  case Stop::head_only:
  case Stop::head_declined:
    body.state = BodyState::not_read;
    break;
  case Stop::too_long:
    body.state = BodyState::too_long;
    break;
  case Stop::sink:
    body.state = BodyState::stopped;
    break;
  case Stop::none:
    if (result == CURLE_OK) {
      body.state = BodyState::complete;
      body.bytes = std::move(transfer.bytes);
    } else {
      body.state = result == CURLE_OPERATION_TIMEDOUT ? BodyState::timed_out : BodyState::failed;
      body.description = describe(result, errors);
    }
    break;
  }
  return {std::move(response)};
}

// One try on a connection of its own or from the cache.
struct Try {
  Hop hop;
  bool peer_judged = false;
  bool worth_reconnecting = false;
};

Try try_hop(CURL* easy, const HopRequest& request, std::chrono::milliseconds time_left,
            std::optional<std::chrono::milliseconds> connect_limit) {
  Transfer transfer{easy, request, time_left, connect_limit};
  char errors[CURL_ERROR_SIZE] = {};
  auto headers = header_list(request.send, carries_payload(request.send));
  if (!headers) {
    return {{std::unexpected(NoResponse{NoResponse::Reason::failed, "Out of memory."})}};
  }
  curl_easy_reset(easy);
  CURLcode setup = configure(easy, request, transfer, errors, headers->get());
  CURLcode result = setup == CURLE_OK ? curl_easy_perform(easy) : setup;
  // The handle must not keep pointers into this frame.
  curl_easy_reset(easy);
  if (transfer.caller_error) {
    std::rethrow_exception(transfer.caller_error);
  }
  if (setup != CURLE_OK) {
    return {{std::unexpected(
        NoResponse{NoResponse::Reason::failed,
                   "Could not set up the request: " + std::string{curl_easy_strerror(setup)}})}};
  }
  return {conclude(transfer, result, errors), transfer.peer_judged, transfer.worth_reconnecting};
}

// Between fresh connections to a listener whose queue is full: short at first, as a queue may
// drain in milliseconds, then longer. Each wait is drawn at random up to that pause, so that a
// crowd of requests refused together does not come back together and fill the queue again.
constexpr std::chrono::milliseconds kFirstReconnectPause{10};
constexpr std::chrono::milliseconds kLongestReconnectPause{1000};
// A fresh connection on this computer is made in microseconds, unless the full queue dropped its
// SYN; the kernel would send that again only after a second, so it is given up sooner.
constexpr std::chrono::milliseconds kReconnectLimit{250};

std::chrono::milliseconds wait_up_to(std::chrono::milliseconds pause) {
  thread_local std::minstd_rand draws{std::random_device{}()};
  return std::chrono::milliseconds{
      std::uniform_int_distribution<std::chrono::milliseconds::rep>{1, pause.count()}(draws)};
}

bool timed_out(const Outcome& outcome) {
  return !outcome && outcome.error().reason == NoResponse::Reason::timed_out;
}

} // namespace

Hop run_hop(CURL* easy, const HopRequest& request) {
  using std::chrono::milliseconds;
  const auto deadline = Clock::now() + request.time_left;
  auto pause = kFirstReconnectPause;
  // The last refusal of a connection that a fresh one might pass; it stands if none does in time.
  std::optional<Hop> refused;
  for (auto time_left = request.time_left; time_left > milliseconds::zero();
       time_left = std::chrono::ceil<milliseconds>(deadline - Clock::now())) {
    Try attempt =
        try_hop(easy, request, time_left, refused ? std::optional(kReconnectLimit) : std::nullopt);
    if (refused && !attempt.peer_judged && timed_out(attempt.hop.outcome)) {
      // No fresh connection was made: its SYN was dropped, or the request's time is up.
      if (Clock::now() >= deadline) {
        break;
      }
    } else if (!attempt.worth_reconnecting) {
      return std::move(attempt.hop);
    } else {
      refused = std::move(attempt.hop);
    }
    const auto left = deadline - Clock::now();
    if (left <= kFirstReconnectPause) {
      break;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(wait_up_to(pause), left / 2));
    pause = std::min(pause * 2, kLongestReconnectPause);
  }
  return std::move(*refused);
}

} // namespace palvane::net
