#pragma once

#include <cstdint>

namespace palvane::shell {

// Logical pixels: the panel's largest size and its distance to the right and bottom edges.
inline constexpr std::uint32_t kPanelWidth = 360;
inline constexpr std::uint32_t kPanelHeight = 620;
inline constexpr std::int32_t kPanelMargin = 12;

// A monitor's work area in physical pixels.
struct WorkArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const WorkArea&, const WorkArea&) = default;
};

// The panel's size and top-left corner in physical pixels.
struct PanelGeometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend bool operator==(const PanelGeometry&, const PanelGeometry&) = default;
};

// The panel in the bottom-right corner of the work area at the given scale factor: at most the
// logical size, never larger than the area less a margin on each side, never left of or above
// it. Integer rules: conversions truncate and saturate (NaN gives 0); sums wrap at 32 bits.
PanelGeometry panel_geometry(const WorkArea& area, double scale);

} // namespace palvane::shell
