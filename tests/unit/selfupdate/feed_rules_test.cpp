#include "selfupdate/feed_rules.h"

#include <gtest/gtest.h>

namespace palvane::selfupdate {
namespace {

constexpr std::string_view default_like = "https://palvane.example/companion/latest.json";
constexpr std::string_view local_feed = "http://127.0.0.1:8080/latest.json";
const std::string digest(64, 'a');

const std::string invalid_version = "The Companion update feed has an invalid version.";
const std::string invalid_address = "The Companion download address is invalid.";
const std::string needs_https = "The Companion download must use HTTPS.";
const std::string not_beside = "The Companion download is not hosted beside its update feed.";
const std::string invalid_size = "The Companion download size is invalid.";
const std::string invalid_checksum = "The Companion download checksum is invalid.";

Feed feed(std::string url, std::string version = "0.3.0", std::uint64_t size = 42,
          std::string sha256 = digest) {
  return {std::move(version), "", std::move(url), std::move(sha256), size};
}

TEST(ValidateFeed, AnswersTheTextOfTheFirstRuleThatFails) {
  const std::string exe = "https://palvane.example/companion/Companion.exe";
  const struct {
    std::string name;
    Feed feed;
    std::string_view address;
    std::string expected; // "" for success
  } cases[] = {
      {"a sound feed", feed(exe), default_like, ""},
      {"version with a leading v", feed(exe, "v0.3.0"), default_like, ""},
      {"version 0.3", feed(exe, "0.3"), default_like, invalid_version},
      {"version 0.3.0.1", feed(exe, "0.3.0.1"), default_like, invalid_version},
      {"empty version", feed(exe, ""), default_like, invalid_version},
      {"version V0.3.0, which does not parse", feed(exe, "V0.3.0"), default_like, invalid_version},
      {"version with a space before", feed(exe, " 0.3.0"), default_like, invalid_version},
      {"url a bare word", feed("Companion.exe"), default_like, invalid_address},
      {"url a path without a scheme", feed("/companion/Companion.exe"), default_like,
       invalid_address},
      {"http url on the feed's own host", feed("http://palvane.example/companion/Companion.exe"),
       default_like, needs_https},
      {"local feed, http url on its port", feed("http://127.0.0.1:8080/Companion.exe"), local_feed,
       ""},
      {"local feed without a port", feed("http://127.0.0.1/a/b.exe"),
       "http://127.0.0.1/latest.json", ""},
      {"local feed, url on another port", feed("http://127.0.0.1:8081/Companion.exe"), local_feed,
       not_beside},
      {"local feed, https url on its port", feed("https://127.0.0.1:8080/Companion.exe"),
       local_feed, not_beside},
      {"local feed, file url", feed("file:///Companion.exe"), local_feed, not_beside},
      {"127.0.0.1.evil is not this computer", feed("http://127.0.0.1.evil/Companion.exe"),
       "http://127.0.0.1.evil/latest.json", needs_https},
      {"127.0.0.1@evil is not this computer", feed("http://evil/Companion.exe"),
       "http://127.0.0.1@evil/latest.json", needs_https},
      {"127.0.0.10 is not this computer", feed("http://127.0.0.10/Companion.exe"),
       "http://127.0.0.10/latest.json", needs_https},
      {"localhost is not exempt", feed("http://localhost:8080/Companion.exe"),
       "http://localhost:8080/latest.json", needs_https},
      {"[::1] is not exempt", feed("http://[::1]:8080/Companion.exe"),
       "http://[::1]:8080/latest.json", needs_https},
      {"a leading space loses the exemption", feed("http://127.0.0.1:8080/Companion.exe"),
       " http://127.0.0.1:8080/latest.json", needs_https},
      {"an upper-case scheme loses it too", feed("http://127.0.0.1:8080/Companion.exe"),
       "HTTP://127.0.0.1:8080/latest.json", needs_https},
      {"explicit :443 on the feed", feed(exe), "https://palvane.example:443/companion/latest.json",
       ""},
      {"explicit :443 on the url", feed("https://palvane.example:443/c.exe"), default_like, ""},
      {"host in another case", feed("https://PALVANE.Example/c.exe"), default_like, ""},
      {"another port", feed("https://palvane.example:8443/c.exe"), default_like, not_beside},
      {"another host", feed("https://cdn.example/companion/Companion.exe"), default_like,
       not_beside},
      {"a feed address that does not parse", feed(exe), "latest.json", not_beside},
      {"a .zip", feed("https://palvane.example/companion/Companion.zip"), default_like, not_beside},
      {"ending in .exe/", feed("https://palvane.example/companion/Companion.exe/"), default_like,
       not_beside},
      {".exe only in the query", feed("https://palvane.example/c?f=Companion.exe"), default_like,
       not_beside},
      {"a bare .exe name", feed("https://palvane.example/.exe"), default_like, ""},
      {".EXE", feed("https://palvane.example/COMPANION.EXE"), default_like, ""},
      {".exe and a query", feed("https://palvane.example/c.exe?v=0.3.0"), default_like, ""},
      {".exe and a fragment", feed("https://palvane.example/c.exe#x"), default_like, ""},
      {"size 0", feed(exe, "0.3.0", 0), default_like, invalid_size},
      {"size 128 MiB", feed(exe, "0.3.0", 134217728), default_like, ""},
      {"size 128 MiB + 1", feed(exe, "0.3.0", 134217729), default_like, invalid_size},
      {"checksum in upper case", feed(exe, "0.3.0", 42, std::string(64, 'F')), default_like, ""},
      {"63 digits", feed(exe, "0.3.0", 42, std::string(63, 'a')), default_like, invalid_checksum},
      {"65 digits", feed(exe, "0.3.0", 42, std::string(65, 'a')), default_like, invalid_checksum},
      {"a g among 64", feed(exe, "0.3.0", 42, std::string(63, 'a') + "g"), default_like,
       invalid_checksum},
      {"bad version and bad size", feed(exe, "0.3", 0), default_like, invalid_version},
      {"bad size and bad checksum", feed(exe, "0.3.0", 0, "x"), default_like, invalid_size},
      {"another host and bad size", feed("https://cdn.example/c.exe", "0.3.0", 0), default_like,
       not_beside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = validate_feed(c.feed, c.address);
    EXPECT_EQ(answer ? std::string() : answer.error(), c.expected);
  }
}

TEST(OriginOf, SerialisesTheOriginOrAnswersNothing) {
  const struct {
    std::string_view address;
    std::optional<std::string> expected;
  } cases[] = {
      {"https://Palvane.Example:443/a?b#c", "https://palvane.example"},
      {"https://palvane.example:8443/", "https://palvane.example:8443"},
      {"http://palvane.example:80/", "http://palvane.example"},
      {"http://user:secret@127.0.0.1:8080/x", "http://127.0.0.1:8080"},
      {"http://[0:0::1]/", "http://[::1]"},
      {"https://b\xC3\xBC"
       "cher.example/",
       "https://xn--bcher-kva.example"},
      {"  https://palvane.example/  ", "https://palvane.example"},
      {"file:///C:/Companion.exe", "null"},
      {"data:text/plain,hi", "null"},
      {"not an address", std::nullopt},
      {"/companion/latest.json", std::nullopt},
      {"", std::nullopt},
      {"http://", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(origin_of(c.address), c.expected) << c.address;
  }
}

} // namespace
} // namespace palvane::selfupdate
