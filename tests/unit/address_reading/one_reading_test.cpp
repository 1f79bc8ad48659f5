// Every entry point that sends a request, fed addresses on which the URL Standard and libcurl's own
// parser disagree: the request reaches the host and port the rules judged, with the URL Standard's
// path, or the rule's sentence comes back; the other server is never reached.
#include "cabinets/address.h"
#include "cabinets/health_probe.h"
#include "cabinets/pairing.h"
#include "cabinets/probe.h"
#include "cabinets/sharing.h"
#include "coreinstall/fetch_limited.h"
#include "coreinstall/release_channel.h"
#include "coreinstall/release_download.h"
#include "selfupdate/fetch_feed.h"
#include "selfupdate/update_apply.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "unit/selfupdate/steps_double.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace palvane {
namespace {

using testing::LoopbackServer;
using testing::ScopedEnv;
using testing::TempDir;

const std::string not_on_channel =
    "The release asset is not hosted on the Palvane release channel.";
const std::string credentials_in_address =
    "Use an HTTP or HTTPS API address without embedded credentials, a query, or a fragment.";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A feed offering 9.9.9 at `download`, with a checksum no body has: the download is fetched, then
// dropped.
std::string feed_naming(const std::string& download) {
  return json::Value{
      {"version", "9.9.9"}, {"url", download}, {"sha256", std::string(64, '0')}, {"size", 4}}
      .dump();
}

// A server that writes down the request target of everything that reaches it and answers as
// Core, the release channel and the update feed would, enough for each entry point to go on.
class RecordingServer {
public:
  explicit RecordingServer(std::function<std::string()> download_address)
      : download_address_(std::move(download_address)) {
    auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(request.target);
      }
      respond(request.path, response);
    };
    server_.http().Get(".*", answer);
    server_.http().Post(".*", answer);
    server_.start();
  }

  int port() const { return server_.port(); }

  std::vector<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

private:
  void respond(const std::string& path, httplib::Response& response) const {
    if (path.ends_with("/health")) {
      response.set_content(R"({"ok":true,"storage":null})", "application/json");
    } else if (path.ends_with("/pair")) {
      response.set_content(R"({"token":")" + std::string(40, 't') + R"("})", "application/json");
    } else if (path.ends_with("/sharing")) {
      response.set_content(R"({"data":{}})", "application/json");
    } else if (path.ends_with("/latest.json")) {
      response.set_content(feed_naming(download_address_()), "application/json");
    } else {
      response.set_content("abcd", "application/octet-stream");
    }
  }

  std::function<std::string()> download_address_;
  LoopbackServer server_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
};

struct Case {
  std::string what;
  std::string address; // {P}: the port the rules must read; {Q}: the one they must not reach
  std::string path;    // what the URL Standard gives for the address as it stands
  // What it gives for the text with a path appended, where that differs from path + the suffix:
  // blanks at the end of the text are no longer at its end.
  std::optional<std::string> appended_path = std::nullopt;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      {"backslash before @", "http://127.0.0.1:{P}\\@127.0.0.1:{Q}", "/@127.0.0.1:{Q}"},
      {"backslash as separator", "http://127.0.0.1:{P}\\a\\b", "/a/b"},
      {"tab, LF, CR in the path", "http://127.0.0.1:{P}/a\tb\nc\rd", "/abcd"},
      {"tab in the host", "http://127.0.\t0.1:{P}/a", "/a"},
      {"controls and blanks around", "\x01 \t http://127.0.0.1:{P}/a \x1f", "/a", "/a%20%1F"},
      {"space in the path", "http://127.0.0.1:{P}/a b", "/a%20b"},
      {"%2e segments", "http://127.0.0.1:{P}/a/%2e%2E/b/%2E/c", "/b/c"},
      {"IPv4 shorthand", "http://127.1:{P}/a", "/a"},
      {"IPv4 in hexadecimal", "http://0x7f.1:{P}/a", "/a"},
      {"upper-case scheme and host", "HTTP://LOCALHOST:{P}/A", "/A"},
      {"@ in the password", "http://u:p@ss@127.0.0.1:{P}/a", "/a"},
  };
  return table;
}

struct EntryPoint {
  std::string name;
  // The paths the entry asks for, after the address's own path.
  std::vector<std::string> suffixes;
  // Whether the address is normalised first (its trailing blanks and slashes go) or extended as
  // it stands.
  bool normalised;
  // The sentences of the entry's own address rules: the only answers when nothing is reached.
  std::vector<std::string> refusals;
  std::function<std::string(const std::string& address)> run;
};

// A four-byte zip with a checksum no body has: fetched, then dropped.
coreinstall::Asset asset_at(std::string url) {
  coreinstall::Asset asset;
  asset.name = "core.zip";
  asset.url = std::move(url);
  asset.sha256 = std::string(64, '0');
  asset.size = 4;
  return asset;
}

std::string sentence(const std::expected<void, std::string>& result) {
  return result ? "done" : result.error();
}

template <typename T> std::string sentence(const std::expected<T, std::string>& result) {
  return result ? "done" : result.error();
}

class OneReading : public ::testing::Test {
protected:
  OneReading() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      environment_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    steps_.executable = folder_.path() / "palvane-companion";
  }

  std::string with_ports(const std::string& text) const {
    return replace_all(replace_all(text, "{P}", std::to_string(judged_.port())), "{Q}",
                       std::to_string(other_.port()));
  }

  std::vector<EntryPoint> entry_points() {
    auto local =
        [](const std::string& address) -> std::expected<cabinets::ApiAddress, std::string> {
      return cabinets::ApiAddress::parse(address);
    };
    return {
        {"palvane_health",
         {"/health"},
         false,
         {},
         [](const std::string& address) {
           return cabinets::palvane_health(address).label;
         }},
        {"probe_cabinet",
         {"/health"},
         true,
         {credentials_in_address},
         [&](const std::string& address) {
           const auto checked = local(address);
           return checked ? cabinets::probe_cabinet(*checked, std::nullopt).error.value_or("done")
                          : checked.error();
         }},
        {"pair_with_cabinet",
         {"/pair"},
         true,
         {credentials_in_address},
         [&](const std::string& address) {
           const auto checked = local(address);
           return checked ? sentence(cabinets::pair_with_cabinet(
                                *checked, *cabinets::PairingCode::parse("123456")))
                          : checked.error();
         }},
        {"sharing_status",
         {"/sharing"},
         true,
         {credentials_in_address},
         [](const std::string& address) {
           return sentence(cabinets::sharing_status(address));
         }},
        {"fetch_feed",
         {""},
         false,
         {},
         [](const std::string& address) {
           return sentence(selfupdate::fetch_feed(address));
         }},
        {"fetch_release_manifest",
         {""},
         false,
         {},
         [](const std::string& address) {
           return sentence(coreinstall::fetch_release_manifest(address));
         }},
        {"fetch_limited",
         {""},
         false,
         {},
         [](const std::string& address) {
           return sentence(coreinstall::fetch_limited(address, 1024));
         }},
        {"download_core_release",
         {"/core.zip"},
         false,
         {not_on_channel},
         [this](const std::string& address) {
           ScopedEnv channel("PALVANE_CORE_CHANNEL", address + "/manifest.json");
           const coreinstall::Asset asset = asset_at(address + "/core.zip");
           return sentence(coreinstall::download_core_release(folder_.path() / "core.zip", asset));
         }},
        {"companion_update_apply",
         {"/latest.json", "/palvane-companion.exe"},
         false,
         {"The Companion download must use HTTPS."},
         [this](const std::string& address) {
           download_ = address + "/palvane-companion.exe";
           ScopedEnv feed("PALVANE_COMPANION_FEED", address + "/latest.json");
           return sentence(selfupdate::companion_update_apply(
               "9.9.9", "0.2.1", [] {}, steps_));
         }},
    };
  }

  std::vector<std::unique_ptr<ScopedEnv>> environment_;
  TempDir folder_;
  selfupdate::StepsDouble steps_;
  std::string download_;
  RecordingServer judged_{[this] {
    return download_;
  }};
  RecordingServer other_{[this] {
    return download_;
  }};
};

std::string without_trailing_slashes(std::string path) {
  while (path.ends_with('/')) {
    path.pop_back();
  }
  return path;
}

TEST_F(OneReading, EachEntryPointReachesWhatItsRulesRead) {
  for (const EntryPoint& entry : entry_points()) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(entry.name + ", " + c.what);
      const std::string address = with_ports(c.address);
      const std::string base = with_ports(entry.normalised ? without_trailing_slashes(c.path)
                                                           : c.appended_path.value_or(c.path));
      std::set<std::string> expected;
      for (const std::string& suffix : entry.suffixes) {
        expected.insert(suffix.empty() ? with_ports(c.path) : base + suffix);
      }

      const std::string answer = entry.run(address);

      EXPECT_EQ(other_.seen(), std::vector<std::string>{}) << answer;
      const std::vector<std::string> seen = judged_.seen();
      if (seen.empty()) {
        EXPECT_NE(std::ranges::find(entry.refusals, answer), entry.refusals.end()) << answer;
      }
      for (const std::string& target : seen) {
        EXPECT_TRUE(expected.contains(target)) << target << " (" << answer << ")";
      }
      judged_.forget();
      other_.forget();
    }
  }
}

// Rows whose answer is known: the rules of the entry and the reading of the address agree.
TEST_F(OneReading, TheRulesJudgeTheAddressTheRequestReaches) {
  struct Row {
    std::string entry;
    std::string address;
    std::string answer;
  };
  const std::vector<Row> rows{
      {"palvane_health", "http://127.0.0.1:{P}\\@127.0.0.1:{Q}", "Connected"},
      {"probe_cabinet", "http://u:p@ss@127.0.0.1:{P}/a", credentials_in_address},
      {"download_core_release", "http://127.0.0.1:{P}/a/%2e%2E/b", not_on_channel},
      // On this computer by its text and its host: plain http may be used for the download.
      {"companion_update_apply", "http://127.0.0.1:{P}\\@127.0.0.1:{Q}",
       "The Companion download failed SHA-256 verification and was discarded."},
      {"companion_update_apply", "http://127.1:{P}/a", "The Companion download must use HTTPS."},
  };
  auto entries = entry_points();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry + ", " + row.address);
    const auto entry = std::ranges::find(entries, row.entry, &EntryPoint::name);
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->run(with_ports(row.address)), row.answer);
    EXPECT_EQ(other_.seen(), std::vector<std::string>{});
    judged_.forget();
  }
}

TEST_F(OneReading, TheFeedAndItsDownloadAreFetchedAsTheUrlStandardWritesThem) {
  download_ = with_ports("http://127.0.0.1:{P}/new companion.exe");
  struct Row {
    std::string feed;
    std::string answer;
  };
  const std::vector<Row> rows{
      {"http://127.0.0.1:{P}/latest.json",
       "The Companion download failed SHA-256 verification and was discarded."},
      // Trimmed as the URL Standard trims, while "on this computer" is judged on the text as set.
      {" http://127.0.0.1:{P}/latest.json \t", "The Companion download must use HTTPS."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("feed address [" + row.feed + "]");
    ScopedEnv setting("PALVANE_COMPANION_FEED", with_ports(row.feed));
    EXPECT_EQ(sentence(selfupdate::companion_update_apply(
                  "9.9.9", "0.2.1", [] {}, steps_)),
              row.answer);
    std::vector<std::string> expected{"/latest.json"};
    if (row.answer.starts_with("The Companion download failed")) {
      expected.emplace_back("/new%20companion.exe");
    }
    EXPECT_EQ(judged_.seen(), expected);
    judged_.forget();
  }
}

// Every hop of a redirect is judged by the rules that judged the first address.
TEST_F(OneReading, ARedirectIsJudgedAgainBeforeItIsFollowed) {
  std::string location;
  LoopbackServer mover;
  mover.http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/latest.json") {
      response.set_content(feed_naming("http://127.0.0.1:" + std::to_string(mover.port()) +
                                       "/palvane-companion.exe"),
                           "application/json");
    } else if (request.path == "/channel/moved.zip") {
      response.set_content("abcd", "application/octet-stream");
    } else {
      response.set_redirect(location);
    }
  });
  mover.start();
  const std::string m = "http://127.0.0.1:" + std::to_string(mover.port());
  ScopedEnv channel("PALVANE_CORE_CHANNEL", m + "/channel/manifest.json");
  ScopedEnv feed("PALVANE_COMPANION_FEED", m + "/latest.json");
  auto core_download = [&] {
    const coreinstall::Asset asset = asset_at(m + "/channel/core.zip");
    return sentence(coreinstall::download_core_release(folder_.path() / "core.zip", asset));
  };
  auto companion_download = [&] {
    return sentence(selfupdate::companion_update_apply(
        "9.9.9", "0.2.1", [] {}, steps_));
  };
  auto health = [&] {
    return cabinets::palvane_health(m).label;
  };

  struct Row {
    std::string what;
    std::function<std::string()> run;
    std::string location;
    std::string answer;
    std::vector<std::string> judged_seen;
  };
  const std::vector<Row> rows{
      {"Core download to another host",
       core_download,
       "http://127.0.0.1:{Q}/channel/core.zip",
       not_on_channel,
       {}},
      {"Core download within the channel",
       core_download,
       m + "/channel/moved.zip",
       "The Core download failed SHA-256 verification and was discarded.",
       {}},
      {"Companion download to another host",
       companion_download,
       "http://127.0.0.1:{Q}/palvane-companion.exe",
       "The Companion download is not hosted beside its update feed.",
       {}},
      {"health to an address libcurl reads apart",
       health,
       "http://127.0.0.1:{P}\\@127.0.0.1:{Q}/health",
       "Connected",
       {"/@127.0.0.1:{Q}/health"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    location = with_ports(row.location);
    EXPECT_EQ(row.run(), row.answer);
    EXPECT_EQ(other_.seen(), std::vector<std::string>{});
    std::vector<std::string> expected;
    for (const std::string& target : row.judged_seen) {
      expected.push_back(with_ports(target));
    }
    EXPECT_EQ(judged_.seen(), expected);
    judged_.forget();
  }
}

// An empty port is the scheme's default, for the rules and for the request alike.
TEST_F(OneReading, AnEmptyPortReachesTheDefaultPort) {
  std::mutex mutex;
  std::vector<std::string> seen;
  httplib::Server default_port;
  default_port.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seen.push_back(request.target);
    response.set_content(R"({"ok":true,"storage":null})", "application/json");
  });
  // Without the library's shared port: another listener there must make the bind fail, not
  // take half of the requests.
  default_port.set_socket_options([](socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (!default_port.bind_to_port("127.0.0.1", 80)) {
    GTEST_SKIP() << "port 80 on loopback is taken or needs rights this run does not have";
  }
  // Bound means listening: a connection waits in the backlog until the loop accepts it.
  std::thread serving([&] { default_port.listen_after_bind(); });

  EXPECT_EQ(cabinets::palvane_health("http://127.0.0.1:").label, "Connected");
  const auto checked = cabinets::ApiAddress::parse("http://127.0.0.1:/a");
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->text(), "http://127.0.0.1/a");
  EXPECT_EQ(cabinets::probe_cabinet(*checked, std::nullopt).error, std::nullopt);

  default_port.stop();
  serving.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"/health", "/a/health"}));
  EXPECT_EQ(judged_.seen(), std::vector<std::string>{});
}

} // namespace
} // namespace palvane
