#include "net/client.h"
#include "send_once.h"
#include "support/loopback_server.h"
#include "support/parsed_url.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace net = palvane::net;
using palvane::testing::LoopbackServer;
using palvane::testing::parsed_url;
using namespace std::chrono_literals;
using palvane::net::send_once;

namespace {} // namespace

TEST(Redirects, TenAreFollowedAndAnEleventhFails) {
  LoopbackServer server;
  server.http().Get(R"(/hop/(\d+))",
                    [](const httplib::Request& request, httplib::Response& response) {
                      int left = std::stoi(request.matches[1]);
                      if (left == 0) {
                        response.set_content("done", "text/plain");
                      } else {
                        response.set_redirect("/hop/" + std::to_string(left - 1));
                      }
                    });
  server.start();

  auto outcome = send_once({"GET", parsed_url(server.url("/hop/10")), 10s});
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->url, server.url("/hop/0"));
  EXPECT_EQ(outcome->body.bytes, "done");

  outcome = send_once({"GET", parsed_url(server.url("/hop/11")), 10s});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
}

TEST(Redirects, OnlyHttpAndHttpsAreFollowed) {
  LoopbackServer server;
  server.http().Get("/away", [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"));
  });
  server.start();

  for (std::string target : {"ftp://127.0.0.1/file", "file:///etc/passwd", "javascript:alert(1)",
                             "gopher://127.0.0.1/"}) {
    auto outcome = send_once({"GET", parsed_url(server.url("/away?to=" + target)), 10s});
    ASSERT_FALSE(outcome) << target;
    EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::failed);
  }
}

TEST(Redirects, NotFollowedTheRedirectIsTheResponse) {
  std::atomic<int> followed = 0;
  LoopbackServer server;
  server.http().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/target");
    response.set_content("moved", "text/plain");
  });
  server.http().Get("/target", [&](const httplib::Request&, httplib::Response&) { ++followed; });
  server.start();

  net::Request request{"GET", parsed_url(server.url("/moved")), 10s};
  request.follow_redirects = false;
  auto outcome = send_once(request);
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->status, 302);
  EXPECT_EQ(outcome->headers.find("Location"), "/target");
  EXPECT_EQ(outcome->body.state, net::BodyState::complete);
  EXPECT_EQ(outcome->body.bytes, "moved");
  EXPECT_EQ(outcome->url, server.url("/moved"));
  EXPECT_EQ(followed, 0);
}

TEST(Redirects, AreFollowedWithoutWaitingForTheirBody) {
  LoopbackServer server;
  server.http().Get("/moved", [&server](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/target");
    response.set_content_provider(100, "text/plain", [&server](size_t, size_t, httplib::DataSink&) {
      server.park();
      return false;
    });
  });
  server.http().Get("/target", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("arrived", "text/plain");
  });
  server.start();

  auto outcome = send_once({"GET", parsed_url(server.url("/moved")), 60s});
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.bytes, "arrived");
}

TEST(Redirects, RewriteTheMethodAsBrowsersDo) {
  LoopbackServer server;
  auto redirect = [](const httplib::Request& request, httplib::Response& response) {
    response.status = std::stoi(request.matches[1]);
    response.set_header("Location", "/target");
  };
  auto target = [](const httplib::Request& request, httplib::Response& response) {
    std::string type = request.has_header("Content-Type") ? request.get_header_value("Content-Type")
                                                          : std::string{"(none)"};
    response.set_header("X-Seen", request.method + "|" + request.body + "|" + type);
  };
  const std::string path = R"(/redirect/(\d+))";
  server.http().Get(path, redirect).Post(path, redirect).Put(path, redirect);
  server.http().Get("/target", target).Post("/target", target).Put("/target", target);
  server.start();

  struct Case {
    int status;
    std::string method;
    std::string seen;
  };
  const std::vector<Case> cases{
      {301, "POST", "GET||(none)"},
      {302, "POST", "GET||(none)"},
      {303, "POST", "GET||(none)"},
      {303, "PUT", "GET||(none)"},
      {303, "HEAD", "HEAD||(none)"},
      {302, "PUT", "PUT|payload|text/plain"},
      {307, "POST", "POST|payload|text/plain"},
      {308, "PUT", "PUT|payload|text/plain"},
  };
  for (const Case& c : cases) {
    net::Request request{c.method, parsed_url(server.url("/redirect/" + std::to_string(c.status))),
                         10s};
    if (c.method != "HEAD") {
      request.body = "payload";
      request.headers.add("Content-Type", "text/plain");
    }
    auto outcome = send_once(request);
    ASSERT_TRUE(outcome) << c.status << " " << c.method << ": " << outcome.error().description;
    EXPECT_EQ(outcome->url, server.url("/target"));
    EXPECT_EQ(outcome->headers.find("X-Seen"), c.seen) << c.status << " " << c.method;
  }
}

TEST(Redirects, LeavingTheOriginDropsCredentialsAndOwnHeaders) {
  // One host on two ports is two origins.
  LoopbackServer other;
  LoopbackServer home;
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    std::string seen;
    for (const char* name :
         {"Authorization", "Proxy-Authorization", "Cookie", "X-Palvane-Client-Token", "X-Keep"}) {
      if (request.has_header(name)) {
        seen += std::string{seen.empty() ? "" : ","} + name;
      }
    }
    response.set_content(seen, "text/plain");
  };
  other.http().Get("/echo", echo);
  other.start();
  home.http().Get("/echo", echo);
  home.http().Get("/to-home", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/echo");
  });
  home.http().Get("/to-other", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(other.url("/echo"));
  });
  home.start();

  const std::vector<std::pair<std::string, std::string>> cases{
      {"/to-home", "Authorization,Proxy-Authorization,Cookie,X-Palvane-Client-Token,X-Keep"},
      {"/to-other", "X-Keep"},
  };
  for (const auto& [path, seen] : cases) {
    net::Request request{"GET", parsed_url(home.url(path)), 10s};
    request.headers = {{"Authorization", "Bearer token"},
                       {"Proxy-Authorization", "Basic cDpx"},
                       {"Cookie", "session=1"},
                       {"x-palvane-client-token", "share"},
                       {"X-Keep", "yes"}};
    auto outcome = send_once(request);
    ASSERT_TRUE(outcome) << path << ": " << outcome.error().description;
    EXPECT_EQ(outcome->body.bytes, seen) << path;
  }
}

TEST(Redirects, ShareOneTimeLimit) {
  // Each hop alone fits in the limit; both together do not.
  LoopbackServer server;
  server.http().Get("/first", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(200ms);
    response.set_redirect("/second");
  });
  server.http().Get("/second", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(200ms);
    response.set_content("late", "text/plain");
  });
  server.start();

  auto outcome = send_once({"GET", parsed_url(server.url("/first")), 300ms});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().reason, net::NoResponse::Reason::timed_out);
}
