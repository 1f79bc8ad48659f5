// Parses the addresses this program meets with our parser and with Node's URL, and
// compares what both make of them.
#include "platform/process.h"
#include "support/temp_dir.h"
#include "url/url.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace palvane::url {
namespace {

using nlohmann::json;

// A missing base means the input must parse as an absolute address on its own.
struct Case {
  std::string input;
  std::optional<std::string> base;
};

const std::vector<Case>& cases() {
  // The list is built once, on first use, into a function-local static.
  static const std::vector<Case> all = [] {
    std::vector<Case> list;
    // Cabinet API addresses as users type them.
    for (const char* input : {
             "HTTP://LocalHost:7437/",
             "http://127.1:7437",
             "http://[::1]:7437/",
             "http://localhost.:7437",
             "http://0.0.0.0:7437",
             " http://host/api/// ",
             "https://host:443/",
             "http://user:pw@host/",
             "http://:pw@host/",
             "http://user@host:7437/",
             "http://host/?",
             "http://host/#top",
             "http://host/#",
             "localhost:7437",
             "127.0.0.1:7437",
             "ftp://host",
             "ftp://host:21/x",
             "file:///C:/x",
             "file:///C|/x",
             "file://localhost/C:/x",
             "file:C:\\x\\y",
             "http://bücher.example/",
             "http://xn--nxasmq6b.com",
             "http://münchen.de/ä?ä#ä",
             "http://ＥＸＡＭＰＬＥ．com/",
             "http://example.com:08080/a/./b/../c",
             "http://EXAMPLE.com/%7Efoo",
             "http://EXAMPLE.com./",
             "HtTpS://HOST:443",
             "ws://host:80/socket",
             "wss://host:443/x",
             "ws://host:7437/?a=b",
             // Download addresses.
             "https://github.com/brenvik/palvane-core/releases/download/v1.2.3/core.zip",
             "https://nodejs.org/dist/v20.11.1/node-v20.11.1-win-x64.zip",
             "https://nodejs.org/dist/v20.11.1/SHASUMS256.txt",
             // Tabs, newlines, controls and spaces.
             "\thttp://host/a\tb\nc\rd",
             "http://ho\nst:74\t37/",
             "\x01http://host/\x1f",
             "http://host/a b?c d#e f",
             "http://host/\x7f",
             // Backslashes.
             "http:\\\\host\\a\\b",
             "http://host\\api\\x",
             "sc://host\\api\\x",
             // Percent signs.
             "http://host/%",
             "http://host/%zz%41",
             "http://host/%2e/%2E%2e/x",
             "http://host/a%2fb",
             "http://h%41st/",
             "http://h%00st/",
             "http://%zz/",
             "http://host/?a=%&b='",
             "sc://host/?a='",
             // IPv4 in hex, octal and short forms.
             "http://0x7f000001/",
             "http://0177.0.0.1/",
             "http://0x7f.0.0.0x1:7437/",
             "http://017700000001/",
             "http://127.0.1/",
             "http://4294967295/",
             "http://4294967296/",
             "http://256.0.0.1/",
             "http://1.2.3.4.5/",
             "http://1.2.3.09/",
             "http://0x/",
             "http://1.2.3.4./",
             "http://foo.0x4/",
             // IPv6.
             "http://[::ffff:127.0.0.1]/",
             "http://[0:0:0:0:0:0:0:1]/",
             "http://[1:0:0:2:0:0:0:3]/",
             "http://[1:0:0:2:0:0:3:4]/",
             "http://[FEDC:BA98::3210]/",
             "http://[::1",
             "http://[::1]x/",
             "http://[1::2::3]/",
             // Ports.
             "http://host:65535/",
             "http://host:65536/",
             "http://host:/",
             "http://host:7437x/",
             "http://user@:7437/",
             "http://@host/",
             "http://a@b@host/",
             // Bad hosts.
             "http://a^b/",
             "http://a b/",
             "http://a<b/",
             "http:///",
             "http://-x.example/",
             "http://xn--/",
             // International domain names through UTS 46.
             "http://a\u200Db/",
             "http://\u06271/",
             "http://\U0001F4A9.la/",
             "http://fa\u00DF.de/",
             "http://-a-.b/",
             "http://ab--c.d/",
             "http://\u00AD/",
             "http://x\u3002y/",
             "http://xn--a.b/",
             "http://\u2167.example/",
             "http://\u0301a.b/",
             "http://1.2.3.4.xn--a/",
             "http://\uFF05\uFF14\uFF11.com/",
             "http://a%2Eb/",
             "http://a%2Fb/",
             // Other schemes.
             "mailto:User@Example.com",
             "urn:isbn:0451450523",
             "javascript:alert(1)",
             "data:text/plain,a b",
             "sc://Host:1/p?q#f",
             "sc:/a/../b",
             "blob:https://host:443/uuid",
             "blob:ftp://host/uuid",
             "http:/host/path",
             "http:host/path",
             "",
             "?",
         }) {
      // These inputs are parsed with no base.
      list.push_back({input, std::nullopt});
    }
    // Relative references against a cabinet API base.
    for (const char* input :
         {"status", "/tabulets/x", "../up", "../../../../top", "?q=1", "#h", "//other:1/p",
          "http:rel", "https:rel", "", "  ", "\\\\other\\share", "./a/./b/", "tabulets/%zz a"}) {
      // The base ends in a slash, so "status" resolves to /api/v1/status and "../up" to /api/up.
      list.push_back({input, "http://127.0.0.1:7437/api/v1/"});
    }
    for (const char* input : {"C|/y", "/D:/z", "..", "?q", "//server/share"}) {
      // A file base checks how drive letters behave when relative references are resolved.
      list.push_back({input, "file:///C:/x/y"});
    }
    return list;
  }();
  return all;
}

// Writes every case into one JSON array in a temp file and runs node once on the comparison
// script. The script's standard output must be a JSON array in the same order. If node cannot
// start or fails, the function returns an empty array, which makes the size check in the test
// fail.
json run_node(const std::vector<Case>& list) {
  json input = json::array();
  for (const auto& c : list) {
    json item = {{"input", c.input}};
    if (c.base) {
      item["base"] = *c.base;
    }
    input.push_back(item);
  }
  testing::TempDir dir;
  const auto cases_file = dir.path() / "cases.json";
  std::ofstream(cases_file) << input.dump();
  platform::ChildCommand command;
  command.program = "node";
  // The script path is joined at compile time from the source-directory macro and the literal.
  command.arguments = {PALVANE_SOURCE_DIR "/tests/unit/url/node_url.mjs", cases_file.string()};
  const auto run = platform::run_child(command);
  if (!run) {
    ADD_FAILURE() << "cannot start node: " << run.error();
    return json::array();
  }
  if (!run->succeeded()) {
    ADD_FAILURE() << "node failed: " << run->standard_error;
    return json::array();
  }
  return json::parse(run->standard_output);
}

json ours(const Case& c) {
  std::optional<Url> base;
  if (c.base) {
    base = Url::parse(*c.base);
  }
  // If the base itself fails to parse, the input is parsed as if no base were given.
  const auto url = Url::parse(c.input, base ? &*base : nullptr);
  if (!url) {
    // A failed parse must be written exactly as the script writes one, as this single-key object.
    return {{"failure", true}};
  }
  return {{"href", url->href()},
          {"protocol", url->protocol()},
          {"username", url->username()},
          {"password", url->password()},
          {"host", url->host_with_port()},
          {"hostname", url->hostname()},
          {"port", url->port() ? std::to_string(*url->port()) : std::string()},
          {"pathname", url->pathname()},
          {"search", url->search()},
          {"hash", url->hash()},
          {"origin", url->origin()}};
}

TEST(UrlAgainstNode, SameResultsForTheAddressesWeMeet) {
  const auto& list = cases();
  const json theirs = run_node(list);
  // Asserting the size first stops the test before theirs[i] could be read past its end.
  ASSERT_EQ(theirs.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(ours(list[i]), theirs[i]) << "input " << json(list[i].input).dump() << " base "
                                        << json(list[i].base ? *list[i].base : "(none)").dump();
  }
}

} // namespace
} // namespace palvane::url
