// Runs every case of the web-platform-tests URL data through the parser.
#include "url/url.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace palvane::url {
namespace {

using nlohmann::json;

// The path comes from the build's PALVANE_URL_TEST_DATA. A stream that is not good only records a
// failure, and parsing is still attempted.
json load_cases() {
  std::ifstream file(PALVANE_URL_TEST_DATA);
  EXPECT_TRUE(file.good()) << "cannot read " << PALVANE_URL_TEST_DATA;
  return json::parse(file);
}

// Matches the six special scheme names exactly, so the caller must pass them in lower case.
bool is_special_name(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// The scheme a case is about: the expected one, else the input's own, else the base's.
std::string case_scheme(const json& test) {
  // The expected protocol ends in ":", which is dropped, so "https:" gives "https".
  if (test.contains("protocol")) {
    const auto protocol = test["protocol"].get<std::string>();
    return protocol.substr(0, protocol.size() - 1);
  }
  std::string input = test["input"].get<std::string>();
  // Strips leading C0 controls and spaces before the scheme is read.
  const auto first = input.find_first_not_of(std::string("\x01\x02\x03\x04\x05\x06\x07\x08"
                                                         "\x0b\x0c\x0e\x0f \t\n\r",
                                                         16));
  input = first == std::string::npos ? std::string() : input.substr(first);
  std::string scheme;
  // Tab, LF and CR are skipped. The first character must be a letter, and later ones may also be
  // digits, "+", "-" or ".". All are lowered, so " HT\ttp:x" gives "http" at the colon.
  for (char c : input) {
    if (c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    if (c == ':') {
      return scheme;
    }
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(alpha || (!scheme.empty() && other))) {
      break;
    }
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (test["base"].is_string()) {
    const auto base = test["base"].get<std::string>();
    return base.substr(0, base.find(':'));
  }
  return scheme;
}

// Compares one case; returns "" when it passes, else what differed.
std::string check_case(const json& test) {
  const auto input = test["input"].get<std::string>();
  std::optional<Url> base;
  if (test["base"].is_string()) {
    base = Url::parse(test["base"].get<std::string>());
    if (!base) {
      return test.value("failure", false) ? "" : "base did not parse";
    }
  }
  const auto url = Url::parse(input, base ? &*base : nullptr);
  if (test.value("failure", false)) {
    return url ? "parsed as " + url->href() + " but should fail" : "";
  }
  if (!url) {
    return "failed to parse, expected " + test["href"].get<std::string>();
  }
  std::string differences;
  const auto compare = [&](const char* field, const std::string& actual) {
    if (test.contains(field) && test[field].get<std::string>() != actual) {
      differences += std::string(field) + ": got \"" + actual + "\" want \"" +
                     test[field].get<std::string>() + "\"; ";
    }
  };
  compare("href", url->href());
  compare("protocol", url->protocol());
  compare("username", url->username());
  compare("password", url->password());
  compare("host", url->host_with_port());
  compare("hostname", url->hostname());
  // An absent port is compared as "", as the data writes it.
  compare("port", url->port() ? std::to_string(*url->port()) : std::string());
  compare("pathname", url->pathname());
  compare("search", url->search());
  compare("hash", url->hash());
  compare("origin", url->origin());
  return differences;
}

// Non-object entries are comment strings: they are counted, not run. Each case is filed as special
// (0) or other (1) by case_scheme. Totals print before the failures are added, so every failing
// case is reported.
TEST(UrlTestData, EveryCaseMatches) {
  const json cases = load_cases();
  int passed[2] = {0, 0};
  std::vector<std::string> failures[2];
  int comments = 0;
  for (const auto& test : cases) {
    if (!test.is_object()) {
      ++comments;
      continue;
    }
    const int kind = is_special_name(case_scheme(test)) ? 0 : 1;
    const std::string problem = check_case(test);
    if (problem.empty()) {
      ++passed[kind];
    } else {
      // Dumping input and base as JSON escapes control bytes and shows a missing base as null.
      failures[kind].push_back(json(test["input"]).dump() + " against " +
                               json(test["base"]).dump() + ": " + problem);
    }
  }
  const auto failed = failures[0].size() + failures[1].size();
  std::cout << "urltestdata totals: passed " << passed[0] + passed[1] << ", failed " << failed
            << ", skipped 0 (" << comments << " comment lines)\n"
            << "  special schemes: passed " << passed[0] << ", failed " << failures[0].size()
            << "\n"
            << "  other schemes:   passed " << passed[1] << ", failed " << failures[1].size()
            << "\n";
  for (const auto& failure : failures[0]) {
    ADD_FAILURE() << "special: " << failure;
  }
  for (const auto& failure : failures[1]) {
    ADD_FAILURE() << "other: " << failure;
  }
}

} // namespace
} // namespace palvane::url
