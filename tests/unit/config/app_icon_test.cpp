/*
 * Checks which stored icon image application_icon_png returns for a requested pixel size, and
 * checks that each stored image is an 8-bit RGBA PNG. Sizes are read back through png_size.
 */
#include "config/app_icon.h"
#include "png_size.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace palvane::config {
namespace {

TEST(ApplicationIcon, PicksTheSmallestImageThatIsLargeEnough) {
  // Each request gets the smallest stored side at least that large. So 17 gets 24, 65 gets 256,
  // and anything at or below 16 (even -1) gets 16. Requests past 256 still get 256.
  const std::vector<std::pair<int, std::uint32_t>> cases{
      {-1, 16}, {0, 16},  {16, 16}, {17, 24}, {24, 24},  {25, 32},   {32, 32},
      {33, 48}, {48, 48}, {49, 64}, {64, 64}, {65, 256}, {256, 256}, {1024, 256},
  };
  for (const auto& [pixels, expected] : cases) {
    const auto size = png_size(application_icon_png(pixels));
    ASSERT_TRUE(size) << pixels;
    EXPECT_EQ(size->width, expected) << pixels;
    EXPECT_EQ(size->height, expected) << pixels;
  }
}

TEST(ApplicationIcon, ImagesAreRgbaPngs) {
  for (const int pixels : {16, 24, 32, 48, 64, 256}) {
    const std::string_view png = application_icon_png(pixels);
    // Offset 24 comes after 8 signature bytes and the 4-byte length, type, width and height
    // fields. A size above 26 makes both bytes readable.
    ASSERT_GT(png.size(), 26u);
    // IHDR: bit depth 8, colour type 6 (truecolour with alpha).
    EXPECT_EQ(png[24], 8) << pixels;
    EXPECT_EQ(png[25], 6) << pixels;
  }
}

} // namespace
} // namespace palvane::config
