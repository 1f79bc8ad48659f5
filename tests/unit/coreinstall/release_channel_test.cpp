/*
 * Runs fetch_release_manifest and fetch_limited against a local release server that serves a
 * temporary folder under /channel/ and can inject per-path faults: status codes, redirects,
 * stalls, cuts and chunked bodies. Each outcome is compared as the exact text a user would see.
 * The server's request log is checked for method, path and user-agent. fetch_release_manifest
 * reduces the failures shown here to a few fixed messages, while fetch_limited names the URL in
 * its messages.
 */
#include "coreinstall/fetch_limited.h"
#include "coreinstall/release_channel.h"
#include "release_test_files.h"
#include "support/loopback_server.h"
#include "support/release_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::ReleaseServer;
using palvane::testing::TempDir;

// One valid asset whose node_abi is a JSON number; the test below expects it back as the text
// "127". The digest has 64 hex characters, the length of a SHA-256 in hex.
const std::string good_manifest =
    R"({"version":"1.4.0","notes":"Fixes.","assets":[{"name":"core.zip","os":"windows",)"
    R"("arch":"x64","node_abi":127,"url":"http://127.0.0.1/channel/core.zip","sha256":")" +
    std::string(64, 'a') + R"(","size":42}]})";

TEST(FetchReleaseManifest, ReadsTheChannelAndNamesItself) {
  TempDir root;
  write_file(root.path() / "manifest.json", good_manifest);
  ReleaseServer server(root.path());

  // The log shows file_url places names under /channel/, so the request path is
  // /channel/manifest.json.
  const auto manifest = fetch_release_manifest(server.file_url("manifest.json"));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "1.4.0");
  EXPECT_EQ(manifest->notes, "Fixes.");
  ASSERT_EQ(manifest->assets.size(), 1u);
  EXPECT_EQ(manifest->assets[0].node_abi, "127");

  const json::Value log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/channel/manifest.json");
  EXPECT_EQ(log[0]["userAgent"], "Palvane Companion");
}

TEST(FetchReleaseManifest, AnswersEachFailureWithItsText) {
  TempDir root;
  write_file(root.path() / "manifest.json", good_manifest);
  write_file(root.path() / "not-json.json", "<html>Moved</html>");
  write_file(root.path() / "bad-version.json", R"({"version":"1..4","assets":[]})");
  write_file(root.path() / "no-core.json", R"({"version":"v1.4","assets":[]})");
  // Valid JSON, but past the 1 MiB cap.
  write_file(root.path() / "large.json", R"({"version":"1.4.0","notes":")" +
                                             std::string(1024 * 1024, 'n') + R"(","assets":[]})");
  ReleaseServer server(root.path());
  // Faults are keyed by request path. gone.json and moved.json have no file behind them, and
  // moved.json redirects to the valid manifest.
  server.set_faults({{"/channel/gone.json", {{"status", 404}}},
                     {"/channel/moved.json", {{"redirect", server.file_url("manifest.json")}}}});
  // An address on the port the support code reports as closed, for the unreachable case.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port()) +
      "/channel/manifest.json";

  // Some different causes share one text. A missing file and an injected 404 both give HTTP 404.
  // An HTML body and a body over 1 MiB both count as an invalid manifest. "1..4" and "v1.4", both
  // with empty asset lists, give the invalid-version text. The redirect must be followed to
  // success.
  const struct {
    std::string channel;
    std::string expected;
  } cases[] = {
      {server.file_url("gone.json"), "The Palvane release channel returned HTTP 404."},
      {server.file_url("missing.json"), "The Palvane release channel returned HTTP 404."},
      {server.file_url("not-json.json"),
       "The Palvane release channel returned an invalid manifest."},
      {server.file_url("large.json"), "The Palvane release channel returned an invalid manifest."},
      {server.file_url("bad-version.json"), "The Palvane release manifest has an invalid version."},
      {server.file_url("no-core.json"), "The Palvane release manifest has an invalid version."},
      {closed, "Could not reach the Palvane release channel."},
      {"not an address", "Could not reach the Palvane release channel."},
      {server.file_url("moved.json"), "ok"},
  };
  for (const auto& c : cases) {
    const auto manifest = fetch_release_manifest(c.channel);
    // A success becomes "ok" so that one table can hold successes and failures.
    EXPECT_EQ(manifest ? "ok" : manifest.error(), c.expected) << c.channel;
  }
}

// With a limit of 10 bytes, exactly ten passes whether the length is declared or chunked, and
// eleven is refused either way. For the declared eleven, the refusal must come from the header
// before the body is read.
TEST(FetchLimited, RefusesABodyPastItsLimit) {
  TempDir root;
  write_file(root.path() / "ten", "0123456789");
  write_file(root.path() / "eleven", "0123456789A");
  ReleaseServer server(root.path());
  // Declared and then stalled: reading the body would never end.
  server.set_faults({{"/channel/eleven", {{"stallAfter", 0}}},
                     {"/channel/eleven-chunked", {{"chunked", true}}},
                     {"/channel/ten-chunked", {{"chunked", true}}},
                     {"/channel/gone", {{"status", 404}}},
                     {"/channel/cut", {{"cutAfter", 4}}}});
  write_file(root.path() / "eleven-chunked", "0123456789A");
  write_file(root.path() / "ten-chunked", "0123456789");
  write_file(root.path() / "cut", "0123456789");

  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"ten", "0123456789"},
      {"ten-chunked", "0123456789"},
      {"eleven", server.file_url("eleven") + " is larger than expected."},
      {"eleven-chunked", server.file_url("eleven-chunked") + " is larger than expected."},
      {"gone", server.file_url("gone") + " returned HTTP 404."},
      {"cut", "The download from " + server.file_url("cut") + " was interrupted."},
  };
  // Errors name the full URL, so a 404 here reads differently from the manifest's fixed text.
  for (const auto& c : cases) {
    const auto body = fetch_limited(server.file_url(c.name), 10);
    EXPECT_EQ(body ? *body : body.error(), c.expected) << c.name;
  }
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(palvane::testing::closed_loopback_port()) + "/x";
  // A refused connection gives its own message, naming the address tried.
  const auto unreachable = fetch_limited(closed, 10);
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error(), "Could not reach " + closed + ".");

  // Every logged request, failed ones included, must carry the same user-agent.
  for (const json::Value& request : server.log()) {
    EXPECT_EQ(request["userAgent"], "Palvane Companion") << request["path"];
  }
}

} // namespace
} // namespace palvane::coreinstall
