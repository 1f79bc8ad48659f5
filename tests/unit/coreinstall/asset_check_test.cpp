/*
 * Tests how the core channel address is chosen from PALVANE_CORE_CHANNEL, and how
 * validate_core_asset judges an asset. The asset's address must lie in the channel's folder. Then
 * its name, size and checksum are checked in that order, and each failure has its own message.
 * Each case sets or unsets the variable through ScopedEnv before the call.
 */
#include "config/build_settings.h"
#include "coreinstall/asset_check.h"
#include "coreinstall/release_channel.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

using palvane::testing::ScopedEnv;

const std::string local_channel = "http://127.0.0.1:8080/channel/manifest.json";
const std::string hosting = "The release asset is not hosted on the Palvane release channel.";
const std::string bad_name = "The release asset name is invalid.";
const std::string bad_size = "The release asset size is invalid.";
const std::string bad_checksum = "The release asset checksum is invalid.";

// Builds an asset whose name, 64-character checksum and size of 1 all pass, so a case changes only
// what it tests.
Asset asset_at(std::string url) {
  return {"core.zip", "windows", "x64", "127", "", std::move(url), std::string(64, 'a'), 1};
}

// Reduces the result to "ok" or the error text, so each case lists one expected string.
std::string outcome(const Asset& asset) {
  const auto checked = validate_core_asset(asset);
  return checked ? "ok" : checked.error();
}

TEST(CoreChannelUrl, IsTheVariableWhenSetAndNotEmpty) {
  const struct {
    std::optional<std::string> value;
    std::string channel;
  } cases[] = {
      {std::nullopt, std::string(config::core_channel_url)},
      {"", std::string(config::core_channel_url)},
      {local_channel, local_channel},
      {" not trimmed ", " not trimmed "},
      {"\xff\xfe", std::string(config::core_channel_url)}, // not Unicode
  };
  for (const auto& c : cases) {
    ScopedEnv channel("PALVANE_CORE_CHANNEL", c.value);
    EXPECT_EQ(core_channel_url(), c.channel) << c.value.value_or("(unset)");
  }
}

TEST(ValidateCoreAsset, AdmitsOnlyAddressesBelowTheChannelFolder) {
  const std::string base(config::core_download_base);
  const std::string builtin(config::core_channel_url);
  // Cuts the built-in address after its last slash. With no variable set, an asset in that folder
  // is refused, while one under core_download_base is admitted.
  const std::string latest = builtin.substr(0, builtin.rfind('/') + 1);
  // The admitted folder is the channel address up to its last slash. So a local channel ending in
  // /channel/manifest.json admits core.zip there and in subfolders. It refuses another scheme,
  // host, port or letter case, dot segments even when percent-encoded, and encoded slashes or
  // backslashes.
  const struct {
    std::optional<std::string> channel;
    std::string url;
    std::string expected;
  } cases[] = {
      {local_channel, "http://127.0.0.1:8080/channel/core.zip", "ok"},
      {local_channel, "http://127.0.0.1:8080/channel/v1/core.zip", "ok"},
      {local_channel, "http://127.0.0.1:8080/other/core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/../core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/a..b.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/Channel/core.zip", hosting},
      {local_channel, "https://127.0.0.1:8080/channel/core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/%2e%2e/core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/%2E%2e/core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/.%2e/core.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/x%2Fcore.zip", hosting},
      {local_channel, "http://127.0.0.1:8080/channel/x%5ccore.zip", hosting},
      {local_channel, "http://127.0.0.1:8081/channel/core.zip", hosting},
      {local_channel, "http://127.0.0.2:8080/channel/core.zip", hosting},
      // A path-less channel: its text prefix "http://" would admit any host.
      {"http://127.0.0.1:8080", "http://127.0.0.2:9/core.zip", hosting},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/core.zip", hosting},
      {"http://127.0.0.1:8080/manifest.json", "http://127.0.0.1:8080/core.zip", "ok"},
      // Backslashes read as slashes: the parsed path must still lie in the folder.
      {"http://127.0.0.1:8080/channel\\manifest.json", "http://127.0.0.1:8080/channel\\core.zip",
       "ok"},
      {std::nullopt, base + "v1.4.0/core.zip", "ok"},
      {std::nullopt, latest + "core.zip", hosting},
      {"", base + "v1.4.0/core.zip", "ok"},
  };
  for (const auto& c : cases) {
    ScopedEnv channel("PALVANE_CORE_CHANNEL", c.channel);
    EXPECT_EQ(outcome(asset_at(c.url)), c.expected)
        << c.channel.value_or("(built in)") << " | " << c.url;
  }
}

TEST(ValidateCoreAsset, ChecksNameSizeAndChecksumInThatOrder) {
  // One local channel serves every case, so only the name, size and checksum vary.
  ScopedEnv channel("PALVANE_CORE_CHANNEL", local_channel);
  const std::string url = "http://127.0.0.1:8080/channel/core.zip";
  // Per these cases, a name is 1 to 124 characters before a lowercase ".zip". It has no separator,
  // colon, leading dot, space, control or non-ASCII byte, and no device name such as CON, NUL,
  // COM1 or LPT9 before its first dot, in any case. Sizes run from 1 to 536870912, and the
  // checksum is exactly 64 hex digits.
  const struct {
    std::string name;
    std::uint64_t size;
    std::string sha256;
    std::string expected;
  } cases[] = {
      {"core.zip", 1, std::string(64, 'a'), "ok"},
      {"a.zip", 536870912, std::string(64, 'A'), "ok"},
      {"core-1.4.0+win_x64.zip", 1, std::string(64, 'f'), "ok"},
      {std::string(124, 'a') + ".zip", 1, std::string(64, 'a'), "ok"},
      {std::string(125, 'a') + ".zip", 1, std::string(64, 'a'), bad_name},
      {"", 1, std::string(64, 'a'), bad_name},
      {".zip", 1, std::string(64, 'a'), bad_name},
      {"x.ZIP", 1, std::string(64, 'a'), bad_name},
      {"dir/core.zip", 1, std::string(64, 'a'), bad_name},
      {"c:core.zip", 1, std::string(64, 'a'), bad_name},
      {"dir\\core.zip", 1, std::string(64, 'a'), bad_name},
      {".hidden.zip", 1, std::string(64, 'a'), bad_name},
      {"CON.zip", 1, std::string(64, 'a'), bad_name},
      {"nul.zip", 1, std::string(64, 'a'), bad_name},
      {"Com1.zip", 1, std::string(64, 'a'), bad_name},
      {"lpt9.tar.zip", 1, std::string(64, 'a'), bad_name},
      {"com0.zip", 1, std::string(64, 'a'), "ok"},
      {"console.zip", 1, std::string(64, 'a'), "ok"},
      {"core 1.zip", 1, std::string(64, 'a'), bad_name},
      {"core\x01.zip", 1, std::string(64, 'a'), bad_name},
      {"cor\xc3\xa9.zip", 1, std::string(64, 'a'), bad_name},
      {"core.zip", 0, std::string(64, 'a'), bad_size},
      {"core.zip", 536870913, std::string(64, 'a'), bad_size},
      {"core.zip", 1, std::string(63, 'a'), bad_checksum},
      {"core.zip", 1, std::string(65, 'a'), bad_checksum},
      {"core.zip", 1, std::string(63, 'a') + "g", bad_checksum},
      // The first failure wins.
      {".zip", 0, "", bad_name},
      {"core.zip", 0, "", bad_size},
  };
  for (const auto& c : cases) {
    Asset asset = asset_at(url);
    asset.name = c.name;
    asset.size = c.size;
    asset.sha256 = c.sha256;
    EXPECT_EQ(outcome(asset), c.expected) << c.name << " " << c.size << " " << c.sha256;
  }
  // A bad name at a foreign host reports hosting, so the address is checked before the name.
  Asset elsewhere = asset_at("http://127.0.0.2:8080/channel/core.zip");
  elsewhere.name = ".zip";
  EXPECT_EQ(outcome(elsewhere), hosting);
}

} // namespace
} // namespace palvane::coreinstall
