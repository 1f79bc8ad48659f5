#include "net/client.h"
#include "net/proxy.h"
#include "support/loopback_server.h"
#include "support/parsed_url.h"
#include "support/proxy_environment.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <vector>

namespace net = palvane::net;
using palvane::testing::LoopbackServer;
using palvane::testing::parsed_url;
using palvane::testing::ProxyEnvironment;
using namespace std::chrono_literals;

namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

std::optional<std::string> choose(std::string_view scheme, std::string_view host,
                                  const Environment& environment) {
  return net::choose_proxy(scheme, host, [&](std::string_view name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) {
      return std::nullopt;
    }
    return found->second;
  });
}

} // namespace

TEST(Proxy, ChoiceFollowsTheEnvironment) {
  const std::string p = "http://proxy:3128";
  const std::string q = "http://other:8080";
  struct Case {
    std::string scheme;
    std::string host;
    Environment environment;
    std::optional<std::string> proxy;
  };
  const std::vector<Case> cases{
      {"http", "example.com", {}, std::nullopt},
      {"http", "example.com", {{"HTTP_PROXY", p}}, p},
      {"http", "example.com", {{"http_proxy", p}}, p},
      {"http", "example.com", {{"http_proxy", p}, {"HTTP_PROXY", q}}, p},
      {"http", "example.com", {{"http_proxy", ""}, {"HTTP_PROXY", q}}, q},
      {"https", "example.com", {{"HTTP_PROXY", p}}, std::nullopt},
      {"https", "example.com", {{"HTTPS_PROXY", p}}, p},
      {"https", "example.com", {{"https_proxy", p}, {"HTTPS_PROXY", q}}, p},
      {"http", "example.com", {{"HTTPS_PROXY", p}}, std::nullopt},
      {"http", "example.com", {{"ALL_PROXY", p}}, p},
      {"https", "example.com", {{"all_proxy", p}, {"ALL_PROXY", q}}, p},
      {"https", "example.com", {{"HTTPS_PROXY", p}, {"ALL_PROXY", q}}, p},
      {"http", "example.com", {{"HTTPS_PROXY", p}, {"ALL_PROXY", q}}, q},
      // NO_PROXY: names, domain suffixes, "*", lists, addresses and ranges.
      {"http", "example.com", {{"ALL_PROXY", p}, {"NO_PROXY", "example.com"}}, std::nullopt},
      {"http", "www.example.com", {{"ALL_PROXY", p}, {"NO_PROXY", "example.com"}}, std::nullopt},
      {"http", "example.com", {{"ALL_PROXY", p}, {"NO_PROXY", ".example.com"}}, std::nullopt},
      {"http", "www.example.com", {{"ALL_PROXY", p}, {"NO_PROXY", ".example.com"}}, std::nullopt},
      {"http", "notexample.com", {{"ALL_PROXY", p}, {"NO_PROXY", "example.com"}}, p},
      {"http", "example.com.evil", {{"ALL_PROXY", p}, {"NO_PROXY", "example.com"}}, p},
      {"http", "Example.COM.", {{"ALL_PROXY", p}, {"NO_PROXY", "example.com"}}, std::nullopt},
      {"http", "example.com", {{"ALL_PROXY", p}, {"NO_PROXY", "*"}}, std::nullopt},
      {"http", "b.org", {{"ALL_PROXY", p}, {"NO_PROXY", "a.org, b.org,c.org"}}, std::nullopt},
      {"http", "d.org", {{"ALL_PROXY", p}, {"NO_PROXY", "a.org, b.org,c.org"}}, p},
      {"http",
       "example.com",
       {{"ALL_PROXY", p}, {"no_proxy", "x.org"}, {"NO_PROXY", "example.com"}},
       p},
      {"http",
       "example.com",
       {{"ALL_PROXY", p}, {"no_proxy", ""}, {"NO_PROXY", "example.com"}},
       std::nullopt},
      {"http", "10.1.2.3", {{"ALL_PROXY", p}, {"NO_PROXY", "10.0.0.0/8"}}, std::nullopt},
      {"http", "11.1.2.3", {{"ALL_PROXY", p}, {"NO_PROXY", "10.0.0.0/8"}}, p},
      {"http", "192.168.1.9", {{"ALL_PROXY", p}, {"NO_PROXY", "192.168.1.9"}}, std::nullopt},
      {"http", "192.168.1.10", {{"ALL_PROXY", p}, {"NO_PROXY", "192.168.1.9"}}, p},
      {"http", "[fd12::1]", {{"ALL_PROXY", p}, {"NO_PROXY", "fd00::/8"}}, std::nullopt},
      {"http", "[fe80::1]", {{"ALL_PROXY", p}, {"NO_PROXY", "fd00::/8"}}, p},
      {"http", "[2001:db8::5]", {{"ALL_PROXY", p}, {"NO_PROXY", "[2001:db8::5]"}}, std::nullopt},
      // Loopback is never proxied, whatever the environment says.
      {"http", "127.0.0.1", {{"HTTP_PROXY", p}}, std::nullopt},
      {"http", "127.8.9.10", {{"ALL_PROXY", p}}, std::nullopt},
      {"http", "localhost", {{"HTTP_PROXY", p}}, std::nullopt},
      {"http", "LocalHost.", {{"HTTP_PROXY", p}}, std::nullopt},
      {"https", "api.localhost", {{"HTTPS_PROXY", p}}, std::nullopt},
      {"http", "[::1]", {{"HTTP_PROXY", p}}, std::nullopt},
      {"http", "[::ffff:127.0.0.1]", {{"HTTP_PROXY", p}}, std::nullopt},
      {"http", "localhost.example.com", {{"HTTP_PROXY", p}}, p},
      {"http", "128.0.0.1", {{"HTTP_PROXY", p}}, p},
      {"http", "[::2]", {{"HTTP_PROXY", p}}, p},
  };
  for (const Case& c : cases) {
    std::string where = c.scheme + "://" + c.host;
    for (const auto& [name, value] : c.environment) {
      where += " " + name + "=" + value;
    }
    EXPECT_EQ(choose(c.scheme, c.host, c.environment), c.proxy) << where;
  }
}

TEST(Proxy, RequestsGoThroughTheProxyButLoopbackNever) {
  std::mutex mutex;
  std::vector<std::string> proxied;
  LoopbackServer proxy;
  proxy.http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock{mutex};
    proxied.push_back(request.method + " " + request.target);
    response.set_content("via proxy", "text/plain");
  });
  proxy.start();
  LoopbackServer direct;
  direct.http().Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("direct", "text/plain");
  });
  direct.start();

  // Upper case on purpose: libcurl on its own would ignore it.
  const ProxyEnvironment environment({{"HTTP_PROXY", proxy.url("")}});

  auto client = net::Client::create();
  ASSERT_TRUE(client) << client.error();

  auto outcome = client->send({"GET", parsed_url("http://example.invalid/hello?x=1"), 10s});
  ASSERT_TRUE(outcome) << outcome.error().description;
  EXPECT_EQ(outcome->body.bytes, "via proxy");

  const std::string port = std::to_string(direct.port());
  for (const std::string& url : {direct.url("/"), "http://localhost:" + port + "/"}) {
    outcome = client->send({"GET", parsed_url(url), 10s});
    ASSERT_TRUE(outcome) << url << ": " << outcome.error().description;
    EXPECT_EQ(outcome->body.bytes, "direct") << url;
  }

  std::lock_guard lock{mutex};
  EXPECT_EQ(proxied, std::vector<std::string>{"GET http://example.invalid/hello?x=1"});
}
