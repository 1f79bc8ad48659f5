/*
 * Places the panel in the bottom-right corner of a monitor's work area. The logical size and
 * margin are scaled to physical pixels through saturating conversions. The size is then capped by
 * the room the two margins leave. Each coordinate is computed from that final size and pulled back
 * so it never falls before the area's start, which is why width and height are set before x and y.
 */
#include "shell/panel_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace palvane::shell {

namespace {

// Truncates toward zero inside the range, so 17.9 gives 17 and -0.5 gives 0.
std::int32_t to_int32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t to_uint32(double value) {
  // Zero and negative sizes both collapse to 0.
  if (std::isnan(value) || value <= 0) {
    return 0;
  }
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

// The room left by a margin on each side, at least one pixel.
std::uint32_t room(std::uint32_t extent, std::int32_t margin) {
  const std::uint32_t both = static_cast<std::uint32_t>(margin) * 2u;
  // Example: extent 1920 and margin 18 (scale 1.5) give both 36 and left 1884.
  const std::uint32_t left = both > extent ? 0 : extent - both;
  // Clamped to one pixel so a tiny area still yields a panel that has a size.
  return left == 0 ? 1 : left;
}

// max(start, start + extent - (size + margin)), wrapping at 32 bits, compared as signed.
std::int32_t corner(std::int32_t start, std::uint32_t extent, std::uint32_t size,
                    std::int32_t margin) {
  // Example: start 0, extent 1920, size 540 and margin 18 give end 1920 - 558 = 1362.
  const std::uint32_t end =
      static_cast<std::uint32_t>(start) + extent - (size + static_cast<std::uint32_t>(margin));
  // When size plus margin exceeds the extent, end drops below start and max keeps start. Example:
  // start 100, extent 10, size 1 and margin 12 give 97, and 100 is kept.
  return std::max(start, static_cast<std::int32_t>(end));
}

} // namespace

PanelGeometry panel_geometry(const WorkArea& area, double scale) {
  const std::int32_t margin = to_int32(kPanelMargin * scale);
  PanelGeometry panel;
  // At scale 1.5 on a 1920-wide area, this is min(1884, 540) = 540.
  panel.width = std::min(room(area.width, margin), to_uint32(kPanelWidth * scale));
  panel.height = std::min(room(area.height, margin), to_uint32(kPanelHeight * scale));
  panel.x = corner(area.x, area.width, panel.width, margin);
  panel.y = corner(area.y, area.height, panel.height, margin);
  return panel;
}

} // namespace palvane::shell
