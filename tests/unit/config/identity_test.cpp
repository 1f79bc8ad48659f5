/*
 * Ties the product identity constants and the main window settings to fixed values. It also reads
 * the project version from CMakeLists.txt, so the compiled constant and the build file cannot
 * disagree.
 */
#include "config/identity.h"
#include "config/window_settings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

namespace palvane::config {
namespace {

TEST(Identity, VersionIsTheProjectVersion) {
  std::ifstream file(PALVANE_SOURCE_DIR "/CMakeLists.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string cmake = text.str();
  std::smatch match;
  // The capture takes the digits and dots right after VERSION. If there is no match, the test
  // stops before comparing.
  ASSERT_TRUE(std::regex_search(cmake, match,
                                std::regex(R"(project\(palvane-companion VERSION ([0-9.]+))")));
  EXPECT_EQ(version, match[1].str());
  EXPECT_EQ(version, "0.2.1");
}

TEST(Identity, NamesTheProductAndItsMaker) {
  EXPECT_EQ(product_name, "Palvane Companion");
  EXPECT_EQ(identifier, "dev.brenvik.palvane-companion");
  EXPECT_EQ(authors, "Brenvik");
  EXPECT_EQ(description, "A calm Windows companion for Palvane");
}

TEST(WindowSettings, PanelStartsHiddenFramelessOnTopAndOutOfTheTaskbar) {
  const WindowSettings window = main_window_settings();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.page, "index.html");
  // The title is compared with the product name constant, so renaming the product changes both
  // together.
  EXPECT_EQ(window.title, product_name);
  EXPECT_EQ(window.width, 360);
  EXPECT_EQ(window.height, 620);
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.decorations);
  EXPECT_FALSE(window.resizable);
  EXPECT_TRUE(window.always_on_top);
  EXPECT_TRUE(window.skip_taskbar);
  EXPECT_TRUE(window.closable);
  EXPECT_FALSE(window.private_browsing);
}

} // namespace
} // namespace palvane::config
