/*
 * Checks how cabinet API addresses are turned into a normal form and judged local by three
 * parsers: ApiAddress::parse, LocalApiAddress::parse, and require_local_for_addons applied to the
 * latter's result. Each case gives the input, the expected normal text or error sentence, and
 * whether the address is local. A second test checks that parsing a normal form gives back an
 * equal address.
 */
#include "cabinets/address.h"

#include <gtest/gtest.h>

namespace palvane::cabinets {
namespace {

constexpr std::string_view invalid = "Enter a valid cabinet API address.";
constexpr std::string_view unsupported =
    "Use an HTTP or HTTPS API address without embedded credentials, a query, or a fragment.";
// LocalApiAddress gives this for an address that is valid but not local. require_local_for_addons
// replaces every rejection, even that of an invalid address, with addons_remote.
constexpr std::string_view remote =
    "Sharing can only be controlled on Palvane Core running on this computer.";
constexpr std::string_view addons_remote =
    "Add-ons can only be installed on Palvane Core running on this computer.";

struct AddressCase {
  std::string input;
  std::string normal_or_error;
  bool local;
};

TEST(CabinetAddress, NormalFormAndLocality) {
  const std::vector<AddressCase> cases = {
      {" \t http://127.0.0.1:7437/ \n", "http://127.0.0.1:7437", true},
      {"\u00A0http://127.0.0.1:7437\u3000", "http://127.0.0.1:7437", true},
      {"http://host/api///", "http://host/api", false},
      {"https://host:443/", "https://host", false},
      {"http://host:80", "http://host", false},
      {"HTTP://LOCALHOST:7437", "http://localhost:7437", true},
      {"HTTP://LocalHost:7437/", "http://localhost:7437", true},
      {"http://127.1:7437", "http://127.0.0.1:7437", true},
      {"http://[::1]:7437/", "http://[::1]:7437", true},
      {"http://[0:0::1]:7437", "http://[::1]:7437", true},
      {"http://localhost.:7437", "http://localhost.:7437", false},
      {"http://0.0.0.0:7437", "http://0.0.0.0:7437", false},
      {"http://host/a/./b/../c/", "http://host/a/c", false},
      {"127.0.0.1:7437", std::string(invalid), false},
      {"", std::string(invalid), false},
      {"   ", std::string(invalid), false},
      {"http://", std::string(invalid), false},
      {"localhost:7437", std::string(unsupported), false},
      {"ftp://host", std::string(unsupported), false},
      {"file:///C:/x", std::string(unsupported), false},
      {"http://user@host/", std::string(unsupported), false},
      {"http://user:pw@host/", std::string(unsupported), false},
      {"http://:pw@host/", std::string(unsupported), false},
      {"http://host/?", std::string(unsupported), false},
      {"http://host/?a=1", std::string(unsupported), false},
      {"http://host/#", std::string(unsupported), false},
      {"http://host/#top", std::string(unsupported), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto normal = ApiAddress::parse(c.input);
    const auto local = LocalApiAddress::parse(c.input);
    const auto addons = require_local_for_addons(LocalApiAddress::parse(c.input));
    // Every normal form starts with http and no error sentence does, so the expected text alone
    // tells success from failure.
    const bool valid = c.normal_or_error.starts_with("http");
    if (!valid) {
      ASSERT_FALSE(normal);
      EXPECT_EQ(normal.error(), c.normal_or_error);
      ASSERT_FALSE(local);
      EXPECT_EQ(local.error(), c.normal_or_error);
      ASSERT_FALSE(addons);
      EXPECT_EQ(addons.error(), addons_remote);
      continue;
    }
    ASSERT_TRUE(normal) << normal.error();
    EXPECT_EQ(normal->text(), c.normal_or_error);
    if (c.local) {
      ASSERT_TRUE(local) << local.error();
      EXPECT_EQ(local->text(), c.normal_or_error);
      ASSERT_TRUE(addons);
      EXPECT_EQ(addons->text(), c.normal_or_error);
    } else {
      ASSERT_FALSE(local);
      EXPECT_EQ(local.error(), remote);
      ASSERT_FALSE(addons);
      EXPECT_EQ(addons.error(), addons_remote);
    }
  }
}

TEST(CabinetAddress, NormalFormIsStable) {
  for (const char* address :
       {"HTTP://LocalHost:7437/", "http://h\u00FCtte.example/x/", "http://[::1]:1"}) {
    const auto once = ApiAddress::parse(address);
    ASSERT_TRUE(once);
    EXPECT_EQ(ApiAddress::parse(once->text()), once);
  }
}

} // namespace
} // namespace palvane::cabinets
