// The platform credential store against a private gnome-keyring, read back with secret-tool.
#include "platform/credential_store.h"
#include "support/keyring_session.h"

#include <gtest/gtest.h>

namespace palvane::platform {
namespace {

using Kind = CredentialStoreError::Kind;
using palvane::testing::stored_entry_count;
using palvane::testing::stored_secret;

constexpr std::string_view service = "Palvane Companion";

class CredentialStore : public ::testing::Test {
protected:
  static void SetUpTestSuite() { palvane::testing::use_private_keyring(); }

  static CredentialEntry entry(std::string_view user) {
    auto opened = CredentialEntry::open(service, user);
    EXPECT_TRUE(opened.has_value()) << opened.error().description;
    return *opened;
  }
};

TEST_F(CredentialStore, TellsAMissingEntryFromAStoredOne) {
  const CredentialEntry e = entry("missing|http://127.0.0.1:7437");
  ASSERT_FALSE(e.get_secret().has_value());
  EXPECT_EQ(e.get_secret().error().kind, Kind::no_entry);
  ASSERT_FALSE(e.remove().has_value());
  EXPECT_EQ(e.remove().error().kind, Kind::no_entry);

  ASSERT_TRUE(e.set_secret("first").has_value());
  ASSERT_TRUE(e.set_secret("second \xE2\x82\xAC").has_value());
  EXPECT_EQ(e.get_secret(), "second \xE2\x82\xAC");
  // Setting again replaced the secret: still one entry, with the attributes service and user.
  EXPECT_EQ(stored_entry_count("missing|http://127.0.0.1:7437"), 1);
  EXPECT_EQ(stored_secret("missing|http://127.0.0.1:7437"), "second \xE2\x82\xAC");

  ASSERT_TRUE(e.remove().has_value());
  EXPECT_EQ(e.get_secret().error().kind, Kind::no_entry);
  EXPECT_EQ(stored_entry_count("missing|http://127.0.0.1:7437"), 0);
}

TEST_F(CredentialStore, EntriesAreNamedByServiceAndUserAlone) {
  ASSERT_TRUE(entry("a|http://x").set_secret("for a").has_value());
  ASSERT_TRUE(entry("b|http://x").set_secret("for b").has_value());
  auto other_service = CredentialEntry::open("Another Service", "a|http://x");
  ASSERT_TRUE(other_service.has_value());
  EXPECT_EQ(other_service->get_secret().error().kind, Kind::no_entry);
  EXPECT_EQ(entry("a|http://x").get_secret(), "for a");
  EXPECT_EQ(entry("b|http://x").get_secret(), "for b");
  // An entry made by another client with the same two attributes is the same entry.
  palvane::testing::plant_secret("c|http://x", "planted");
  EXPECT_EQ(entry("c|http://x").get_secret(), "planted");
}

TEST_F(CredentialStore, SecretsKeepEveryByte) {
  const CredentialEntry e = entry("bytes|http://x");
  const std::string with_nul("a\0b\n", 4);
  ASSERT_TRUE(e.set_secret(with_nul).has_value());
  EXPECT_EQ(e.get_secret(), with_nul);
  ASSERT_TRUE(e.set_secret("").has_value());
  EXPECT_EQ(e.get_secret(), "");
}

TEST_F(CredentialStore, RefusesWhatWindowsCredentialManagerRefuses) {
  EXPECT_TRUE(CredentialEntry::open(service, std::string(513, 'u')).has_value());
  // The limit counts bytes: 512 characters of which one takes three bytes are too many.
  EXPECT_TRUE(CredentialEntry::open(service, std::string(510, 'u') + "\xE2\x82\xAC").has_value());
  for (const std::string& user : {std::string(514, 'u'), std::string(511, 'u') + "\xE2\x82\xAC",
                                  std::string(), std::string("a\0b", 3), std::string("\xFF")}) {
    SCOPED_TRACE(user.size());
    const auto opened = CredentialEntry::open(service, user);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, Kind::failed);
  }
  EXPECT_FALSE(CredentialEntry::open("", "user").has_value());

  // 1,280 UTF-16 code units fit; one more does not. A character outside the BMP takes two.
  const CredentialEntry e = entry("limits|http://x");
  const std::string emoji = "\xF0\x9F\x94\x91"; // U+1F511, a surrogate pair in UTF-16
  std::string pairs;
  for (int i = 0; i < 640; ++i) {
    pairs += emoji;
  }
  struct Case {
    std::string secret;
    bool fits;
  };
  const std::vector<Case> cases = {
      {std::string(1280, 's'), true},
      {std::string(1281, 's'), false},
      {pairs, true},
      {pairs + "s", false},
      {std::string(639 * 2, 's') + emoji, true},
      {std::string(1279, 's') + emoji, false},
      {"\xC3\x28", false}, // ill-formed UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secret.size());
    const auto set = e.set_secret(c.secret);
    EXPECT_EQ(set.has_value(), c.fits);
    if (!set) {
      EXPECT_EQ(set.error().kind, Kind::failed);
    }
  }
}

} // namespace
} // namespace palvane::platform
