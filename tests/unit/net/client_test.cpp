#include "net/ca_bundle.h"
#include "net/client.h"
#include "send_once.h"
#include "support/canned_reply_server.h"
#include "support/loopback_server.h"
#include "support/parsed_url.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace net = palvane::net;
using palvane::testing::LoopbackServer;
using palvane::testing::parsed_url;
using namespace std::chrono_literals;
using palvane::net::send_once;

namespace {

net::Request get(std::string url) {
  return {"GET", parsed_url(std::move(url)), 10s};
}

// A server that sends a head of a 100-byte body and then nothing, until the test ends.
void serve_head_then_stall(LoopbackServer& server) {
  server.http().Get("/stall", [&server](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(100, "text/plain", [&server](size_t, size_t, httplib::DataSink&) {
      server.park();
      return false;
    });
  });
}

int closed_port() {
  LoopbackServer gone;
  gone.start();
  return gone.port();
}

} // namespace

TEST(Client, EmbedsTheRootCertificates) {
  EXPECT_TRUE(net::ca_bundle_pem.starts_with("-----BEGIN CERTIFICATE-----"));
}

TEST(Client, ReturnsStatusHeadersFinalAddressAndBody) {
  LoopbackServer server;
  server.http().Get("/things", [](const httplib::Request&, httplib::Response& response) {
    response.status = 201;
    response.set_header("X-Thing", "first");
    response.set_content("hello", "text/plain");
  });
  server.start();

  auto before = std::chrono::steady_clock::now();
  auto outcome = send_once(get(server.url("/things")));
  auto after = std::chrono::steady_clock::now();

  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 201);
  EXPECT_EQ(outcome->headers.find("x-thing"), "first");
  EXPECT_TRUE(std::ranges::any_of(outcome->headers,
                                  [](const net::Header& h) { return h.name == "X-Thing"; }));
  EXPECT_EQ(outcome->url, server.url("/things"));
  EXPECT_LE(before, outcome->head_arrived);
  EXPECT_LE(outcome->head_arrived, after);
  EXPECT_EQ(outcome->body.state, net::BodyState::complete);
  EXPECT_EQ(outcome->body.bytes, "hello");
}

TEST(Client, SendsMethodBodyAndOnlyTheGivenContentType) {
  LoopbackServer server;
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    std::string type = request.has_header("Content-Type") ? request.get_header_value("Content-Type")
                                                          : std::string{"(none)"};
    response.set_content(request.method + "|" + request.body + "|" + type, "text/plain");
  };
  server.http().Post("/echo", echo).Put("/echo", echo).Patch("/echo", echo).Delete("/echo", echo);
  server.start();

  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::optional<std::string> content_type;
    std::string seen;
  };
  const std::vector<Case> cases{
      {"POST", R"({"a":1})", "application/json", R"(POST|{"a":1}|application/json)"},
      {"POST", "plain", std::nullopt, "POST|plain|(none)"},
      {"POST", std::nullopt, std::nullopt, "POST||(none)"},
      {"PUT", "data", "application/octet-stream", "PUT|data|application/octet-stream"},
      {"PATCH", "x", "text/plain", "PATCH|x|text/plain"},
      {"DELETE", std::nullopt, std::nullopt, "DELETE||(none)"},
  };
  for (const Case& c : cases) {
    net::Request request{c.method, parsed_url(server.url("/echo")), 10s};
    request.body = c.body;
    if (c.content_type) {
      request.headers.add("Content-Type", *c.content_type);
    }
    auto outcome = send_once(request);
    ASSERT_TRUE(outcome) << c.method << ": " << outcome.error().description;
    EXPECT_EQ(outcome->body.bytes, c.seen) << c.method;
  }
}

TEST(Client, SendsAUserAgentOnlyWhenOneIsGiven) {
  LoopbackServer server;
  server.http().Get("/", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.has_header("User-Agent") ? request.get_header_value("User-Agent")
                                                          : "(none)",
                         "text/plain");
  });
  server.start();

  for (const auto& [agent, seen] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "(none)"}, {"Palvane Companion", "Palvane Companion"}}) {
    auto request = get(server.url());
    request.user_agent = agent;
    auto outcome = send_once(request);
    ASSERT_TRUE(outcome) << outcome.error().description;
    EXPECT_EQ(outcome->body.bytes, seen);
  }
}

TEST(Client, RefusesToSendWhatWouldBreakTheRequest) {
  std::atomic<int> requests = 0;
  LoopbackServer server;
  server.http().Get("/", [&](const httplib::Request&, httplib::Response&) { ++requests; });
  server.start();

  std::vector<net::Request> cases;
  cases.push_back(get(server.url()));
  cases.back().headers.add("Authorization", "Bearer a\r\nX-Injected: 1");
  cases.push_back(get(server.url()));
  cases.back().headers.add("Bad Name", "x");
  cases.push_back(get(server.url()));
  cases.back().user_agent = "agent\n";
  cases.push_back({"GE T", parsed_url(server.url()), 10s});
  cases.push_back({"GET", parsed_url(server.url()), 0ms});
  cases.push_back(
      {"GET", parsed_url("ftp://127.0.0.1:" + std::to_string(server.port()) + "/"), 10s});
  cases.push_back({"GET", parsed_url("file:///etc/passwd"), 10s});
  for (const net::Request& request : cases) {
    auto outcome = send_once(request);
    ASSERT_FALSE(outcome) << request.method << " " << request.url.href();
    EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
    EXPECT_FALSE(outcome.error().description.empty());
  }
  EXPECT_EQ(requests, 0);
}

TEST(Client, KeepsABodyUpToItsCap) {
  constexpr std::size_t cap = 16;
  LoopbackServer server;
  server.http().Get(
      R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
      });
  server.http().Get(R"(/chunked/(\d+))", [](const httplib::Request& request,
                                            httplib::Response& response) {
    auto body = std::make_shared<std::string>(std::stoul(request.matches[1]), 'x');
    response.set_chunked_content_provider("text/plain", [body](size_t, httplib::DataSink& sink) {
      sink.write(body->data(), body->size());
      sink.done();
      return true;
    });
  });
  server.start();

  struct Case {
    std::string method;
    std::string path;
    net::BodyState state;
    std::size_t kept;
  };
  const std::vector<Case> cases{
      {"GET", "/sized/16", net::BodyState::complete, cap},
      {"GET", "/sized/17", net::BodyState::too_long, 0},
      {"GET", "/chunked/16", net::BodyState::complete, cap},
      {"GET", "/chunked/17", net::BodyState::too_long, 0},
      // A HEAD reply announces the length of a body it does not carry.
      {"HEAD", "/sized/17", net::BodyState::complete, 0},
  };
  for (const Case& c : cases) {
    net::Request request{c.method, parsed_url(server.url(c.path)), 10s};
    request.body_mode = net::KeepBody{cap};
    auto outcome = send_once(request);
    ASSERT_TRUE(outcome) << c.method << " " << c.path << ": " << outcome.error().description;
    EXPECT_EQ(outcome->status, 200) << c.method << " " << c.path;
    EXPECT_EQ(outcome->body.state, c.state) << c.method << " " << c.path;
    EXPECT_EQ(outcome->body.bytes, std::string(c.kept, 'x')) << c.method << " " << c.path;
  }
}

TEST(Client, StreamsTheBodyToASinkUntilItAsksToStop) {
  const std::string big(1 << 20, 'b');
  LoopbackServer server;
  server.http().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(big, "application/octet-stream");
  });
  server.start();

  std::string streamed;
  auto request = get(server.url("/big"));
  request.body_mode = net::StreamBody{[&](std::string_view chunk) {
    streamed.append(chunk);
    return true;
  }};
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.state, net::BodyState::complete);
  EXPECT_TRUE(outcome->body.bytes.empty());
  EXPECT_EQ(streamed, big);

  int calls = 0;
  request.body_mode = net::StreamBody{[&](std::string_view) {
    ++calls;
    return false;
  }};
  outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.state, net::BodyState::stopped);
  EXPECT_EQ(calls, 1);
}

TEST(Client, AStreamsHeadCheckSeesTheFinalHeadBeforeAnyChunk) {
  LoopbackServer server;
  server.http().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/body", 302);
  });
  server.http().Get("/body", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Part", "final");
    response.set_content("0123456789", "text/plain");
  });
  server.start();

  std::vector<std::string> seen;
  auto request = get(server.url("/moved"));
  request.body_mode =
      net::StreamBody{[&](std::string_view chunk) {
                        seen.emplace_back(chunk);
                        return true;
                      },
                      [&](int status, const net::Headers& headers) {
                        seen.push_back(std::to_string(status) + " " +
                                       std::string{headers.find("X-Part").value_or("")});
                        return true;
                      }};
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.state, net::BodyState::complete);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "200 final");
  std::string body;
  for (std::size_t i = 1; i < seen.size(); ++i) {
    body += seen[i];
  }
  EXPECT_EQ(body, "0123456789");
}

TEST(Client, AStreamsHeadCheckCanEndTheRequestUnread) {
  LoopbackServer server;
  serve_head_then_stall(server); // a body read would wait out the time limit
  server.start();

  int chunks = 0;
  auto request = get(server.url("/stall"));
  request.time_limit = 60s;
  request.body_mode = net::StreamBody{[&](std::string_view) {
                                        ++chunks;
                                        return true;
                                      },
                                      [](int, const net::Headers& headers) {
                                        return headers.find("Content-Length") != "100";
                                      }};
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->body.state, net::BodyState::not_read);
  EXPECT_EQ(chunks, 0);
}

TEST(Client, HeadOnlyReturnsOnceTheHeadHasArrived) {
  LoopbackServer server;
  serve_head_then_stall(server);
  server.start();

  auto request = get(server.url("/stall"));
  request.time_limit = 60s;
  request.body_mode = net::HeadOnly{};
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->headers.find("Content-Length"), "100");
  EXPECT_EQ(outcome->body.state, net::BodyState::not_read);
}

TEST(Client, TimeLimitEndsARequestWhoseHeadNeverComes) {
  LoopbackServer server;
  server.http().Get("/", [&](const httplib::Request&, httplib::Response&) { server.park(); });
  server.start();

  auto request = get(server.url());
  request.time_limit = 300ms;
  auto outcome = send_once(request);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::timed_out);
}

TEST(Client, AHeadBeforeTheLimitStaysAResponseWhenTheBodyTimesOut) {
  LoopbackServer server;
  serve_head_then_stall(server);
  server.start();

  auto request = get(server.url("/stall"));
  request.time_limit = 300ms;
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->body.state, net::BodyState::timed_out);
}

TEST(Client, ABodyThatBreaksOffHasFailed) {
  LoopbackServer server;
  server.http().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("0123456789", 10);
      return false; // the server drops the connection
    });
  });
  server.start();

  auto outcome = send_once(get(server.url("/cut")));
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.state, net::BodyState::failed);
  EXPECT_FALSE(outcome->body.description.empty());
}

TEST(Client, ARefusedConnectionIsNoResponse) {
  auto outcome = send_once(get("http://127.0.0.1:" + std::to_string(closed_port()) + "/"));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
  EXPECT_FALSE(outcome.error().description.empty());
}

TEST(Client, DescriptionsNeverCarryCredentials) {
  LoopbackServer server;
  server.http().Get("/away", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("ftp://user:secret@127.0.0.1/file");
  });
  server.start();

  const std::vector<std::string> addresses{
      "http://user:secret@127.0.0.1:" + std::to_string(closed_port()) + "/",
      "ftp://user:secret@127.0.0.1/",
      "http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/away",
  };
  for (const std::string& address : addresses) {
    auto outcome = send_once(get(address));
    ASSERT_FALSE(outcome) << address;
    EXPECT_FALSE(outcome.error().description.empty());
    EXPECT_EQ(outcome.error().description.find("secret"), std::string::npos)
        << outcome.error().description;
  }
}

TEST(Client, ServesManyThreadsAtOnce) {
  LoopbackServer server;
  server.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
  });
  server.start();

  std::atomic<int> answered = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      auto outcome = send_once(get(server.url()));
      if (outcome && outcome->body.bytes == "ok") {
        ++answered;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(answered, 8);
}

// A length libcurl would read only in part, or one of two, leaves the body's end unknown: no
// response, before any of the body is handed on.
TEST(Client, RefusesAReplyWhoseLengthIsUnclear) {
  struct Row {
    std::string lengths;
    bool accepted;
  };
  const std::vector<Row> rows{
      {"Content-Length: 4abc\r\n", false}, {"Content-Length: 4\r\nContent-Length: 5\r\n", false},
      {"Content-Length: +4\r\n", false},   {"Content-Length: -4\r\n", false},
      {"Content-Length:\r\n", false},      {"Content-Length: 4\r\nContent-Length: 4\r\n", true},
      {"Content-Length: 4\r\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lengths);
    palvane::testing::CannedReplyServer server("HTTP/1.1 200 OK\r\n" + row.lengths +
                                               "Connection: close\r\n\r\nabcd");
    std::string streamed;
    net::Request request = get(server.url());
    request.body_mode = net::StreamBody{[&](std::string_view chunk) {
      streamed.append(chunk);
      return true;
    }};
    const auto outcome = send_once(request);
    EXPECT_EQ(outcome.has_value(), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(streamed, "abcd");
    } else {
      EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
      EXPECT_EQ(streamed, "");
    }
  }
}
