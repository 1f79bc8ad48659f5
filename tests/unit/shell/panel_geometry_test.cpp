#include "shell/panel_geometry.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

namespace palvane::shell {

std::ostream& operator<<(std::ostream& out, const PanelGeometry& panel) {
  return out << panel.width << " x " << panel.height << " at (" << panel.x << ", " << panel.y
             << ")";
}

namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

struct Row {
  const char* what;
  WorkArea area;
  double scale;
  PanelGeometry panel;
};

const std::vector<Row> kRows = {
    {"4K at 200%", {0, 0, 3840, 2100}, 2.0, {720, 1240, 3096, 836}},
    {"full HD at 125%", {0, 0, 1920, 1040}, 1.25, {450, 775, 1455, 250}},
    {"150% on a large area: the full logical size",
     {0, 0, 3840, 2160},
     1.5,
     {540, 930, 3282, 1212}},
    {"150% on a small area: the height less two margins of 18",
     {0, 0, 1000, 800},
     1.5,
     {540, 764, 442, 18}},
    {"175% truncates the margin and the size", {0, 0, 2560, 1400}, 1.75, {630, 1085, 1909, 294}},
    {"an area smaller than the panel", {0, 0, 300, 600}, 1.0, {276, 576, 12, 12}},
    {"an area only 20 pixels wide", {100, 0, 20, 1040}, 1.0, {1, 620, 107, 408}},
    {"an area exactly two margins wide", {0, 0, 24, 24}, 1.0, {1, 1, 11, 11}},
    {"a monitor left of the primary one", {-1920, 0, 1920, 1040}, 1.0, {360, 620, -372, 408}},
    {"a monitor above the primary one", {0, -1080, 1920, 1040}, 1.0, {360, 620, 1548, -672}},
    {"an empty area", {50, 60, 0, 0}, 1.0, {1, 1, 50, 60}},
    {"NaN: no margin and no size", {0, 0, 1920, 1080}, std::nan(""), {0, 0, 1920, 1080}},
    {"a negative scale: a negative margin and no size",
     {0, 0, 1920, 1080},
     -1.0,
     {0, 0, 1932, 1092}},
    // The margin saturates; twice it wraps to 4,294,967,294, beyond any area, and the corner
    // sum wraps below the area's start.
    {"a huge scale", {0, 0, 1920, 1080}, 1e12, {1, 1, 0, 0}},
    // The corner sum wraps past the largest int and is not taken.
    {"an area at the end of the coordinate range",
     {kIntMax - 1000, kIntMax - 1000, 1920, 2000},
     1.0,
     {360, 620, kIntMax - 1000, kIntMax - 1000}},
};

TEST(PanelGeometry, EachWorkAreaAndScaleGivesItsSizeAndCorner) {
  for (const Row& row : kRows) {
    EXPECT_EQ(panel_geometry(row.area, row.scale), row.panel) << row.what;
  }
}

TEST(PanelGeometry, TheSizeIsCappedByTheLargestUnsignedValue) {
  // 360 × 1e8 is beyond 32 bits and becomes the largest value, so the room decides.
  const WorkArea area{0, 0, std::numeric_limits<std::uint32_t>::max(), 100};
  const PanelGeometry panel = panel_geometry(area, 1e8);
  EXPECT_EQ(panel.width, std::numeric_limits<std::uint32_t>::max() - 2u * 1200000000u);
  EXPECT_EQ(panel.height, 1u);
}

} // namespace
} // namespace palvane::shell
