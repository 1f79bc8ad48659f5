/*
 * Pins the exact policy text in the default build and with web font hosts. Also checks the order
 * of the directives and that no script-src or eval allowance appears. The directives helper splits
 * the policy on "; " so that single directives can be compared.
 */
#include "config/build_settings.h"
#include "config/content_security_policy.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace palvane::config {
namespace {

// Splits on the exact two-character separator. When find returns npos, substr takes the rest, so a
// policy with no separator yields one element.
std::vector<std::string> directives(const std::string& policy) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = policy.find("; ", start);
    parts.push_back(policy.substr(start, end - start));
    if (end == std::string::npos) {
      return parts;
    }
    // Skips both separator characters so the next part starts at its directive name.
    start = end + 2;
  }
}

TEST(ContentSecurityPolicy, DefaultBuildNamesNoRemoteHost) {
  // The exact text below holds only when both build settings are empty, so the test stops here
  // otherwise.
  ASSERT_TRUE(web_font_stylesheet_host.empty());
  ASSERT_TRUE(web_font_files_host.empty());
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; img-src 'self' asset: http://asset.localhost; "
            "style-src 'self' 'unsafe-inline'; font-src 'self'; "
            "connect-src 'self' ipc: http://ipc.localhost");
  EXPECT_EQ(content_security_policy().find("https:"), std::string::npos);
}

TEST(ContentSecurityPolicy, WebFontHostsWidenOnlyStylesAndFonts) {
  EXPECT_EQ(content_security_policy("https://css.fonts.test", "https://files.fonts.test"),
            "default-src 'self'; img-src 'self' asset: http://asset.localhost; "
            "style-src 'self' 'unsafe-inline' https://css.fonts.test; "
            "font-src 'self' https://files.fonts.test; "
            "connect-src 'self' ipc: http://ipc.localhost");
}

TEST(ContentSecurityPolicy, DirectivesComeInOrderAndEachOnce) {
  const auto parts = directives(content_security_policy());
  const std::vector<std::string> names{"default-src", "img-src", "style-src", "font-src",
                                       "connect-src"};
  ASSERT_EQ(parts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Takes only the text before the first space, which is the directive name.
    EXPECT_EQ(parts[i].substr(0, parts[i].find(' ')), names[i]) << parts[i];
  }
}

TEST(ContentSecurityPolicy, ScriptsFallBackToThePagesOwnOrigin) {
  // No script-src of its own: scripts take default-src, which is 'self' alone.
  const auto policy = content_security_policy();
  EXPECT_EQ(policy.find("script-src"), std::string::npos);
  EXPECT_EQ(directives(policy).front(), "default-src 'self'");
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

} // namespace
} // namespace palvane::config
