#include "platform/sized_thread.h"
#include "shell/app_context.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace palvane {
namespace {

TEST(SizedThread, RunsTheWorkOnAnotherThreadWithTheAskedStack) {
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  std::size_t stack = 0;
  const auto ran = platform::run_on_sized_thread(8 * 1024 * 1024, [&] {
    worker = std::this_thread::get_id();
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_NE(worker, caller);
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(SizedThread, AStackTheSystemRefusesGivesItsText) {
  bool ran_work = false;
  const auto ran = platform::run_on_sized_thread(1, [&] { ran_work = true; });
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error(), "Invalid argument (os error 22)");
  EXPECT_FALSE(ran_work);
}

TEST(AppContext, CarriesThePanelWindowThePolicyAndThePageFiles) {
  const platform::ShellContext context = shell::build_app_context();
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

  const auto page = context.page_file("/" + context.window.page);
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->is_document);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  EXPECT_NE(page->bytes.find("<div id=\"root\">"), std::string::npos);
  EXPECT_FALSE(context.page_file("/nope.js").has_value());

  const std::string_view icon = context.icon_png(32);
  ASSERT_GT(icon.size(), 8u);
  EXPECT_EQ(icon.substr(1, 3), "PNG");
}

} // namespace
} // namespace palvane
