#include "desktop/app_context.h"

#include <gtest/gtest.h>

namespace palvane::desktop {
namespace {

TEST(AppContext, CarriesThePanelWindowThePolicyAndThePageFiles) {
  const ShellContext context = build_app_context();
  EXPECT_EQ(context.identifier, "dev.brenvik.palvane-companion");
  EXPECT_EQ(context.version, "0.2.1");
  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.title, "Palvane Companion");
  EXPECT_FALSE(context.window.visible);
  EXPECT_FALSE(context.window.decorations);
  EXPECT_FALSE(context.window.resizable);
  EXPECT_TRUE(context.window.always_on_top);
  EXPECT_TRUE(context.window.skip_taskbar);
  EXPECT_FALSE(context.window.private_browsing);
  EXPECT_TRUE(context.content_security_policy.starts_with("default-src 'self'"));

  const auto page = context.page_file("/" + std::string(context.window.page));
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->is_document);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  EXPECT_NE(page->bytes.find("<div id=\"root\">"), std::string::npos);
  EXPECT_FALSE(context.page_file("/nope.js").has_value());

  const std::string_view icon = context.icon_png(32);
  ASSERT_GT(icon.size(), 8u);
  EXPECT_EQ(icon.substr(1, 3), "PNG");
}

TEST(AppContext, RunsAsTheVersionItIsGiven) {
  EXPECT_EQ(build_app_context("0.2.2").version, "0.2.2");
}

} // namespace
} // namespace palvane::desktop
