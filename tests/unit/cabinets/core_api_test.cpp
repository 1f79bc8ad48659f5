/*
 * Pins the exact Authorization header texts built from a username and password, including empty
 * and non-ASCII input, the Bearer form, and the path of an addon action.
 */
#include "cabinets/core_api.h"

#include <gtest/gtest.h>

namespace palvane::cabinets::core_api {
namespace {

TEST(CoreApi, CredentialHeaders) {
  EXPECT_EQ(basic_authorization("ann", "s3cret:x"), "Basic YW5uOnMzY3JldDp4");
  EXPECT_EQ(basic_authorization("", ""), "Basic Og==");
  EXPECT_EQ(basic_authorization("\xC3\xA9", "p"), "Basic w6k6cA==");
  EXPECT_EQ(bearer_authorization("tok"), "Bearer tok");
}

TEST(CoreApi, AddonActionPath) {
  EXPECT_EQ(addon_action_path("semantic", "install"), "/addons/semantic/install");
}

} // namespace
} // namespace palvane::cabinets::core_api
