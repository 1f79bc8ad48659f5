/*
 * Looks up monitors of the default GDK display and reports each one's work area in physical pixels
 * along with its integer scale factor. Hit testing uses a monitor's full geometry, while the
 * reported area is its work area, and both go through the same clamped scaling. Each public lookup
 * fails only when there is no default display, and answers nullopt when no monitor matches.
 */
#include "desktop/gtk/monitors.h"

#include <algorithm>
#include <cstdint>
#include <gtk/gtk.h>

namespace palvane::desktop::gtk {

namespace {

std::expected<GdkDisplay*, std::string> default_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return std::unexpected(std::string("there is no display"));
  }
  return display;
}

// Physical pixels of a logical rectangle at an integer scale, kept within 32 bits.
shell::WorkArea physical(const GdkRectangle& area, int scale) {
  const auto fit = [](std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::clamp(value, low, high);
  };
  constexpr std::int64_t int_low = INT32_MIN;
  constexpr std::int64_t int_high = INT32_MAX;
  constexpr std::int64_t size_high = UINT32_MAX;
  // For example, a work area at x = -100 with width 1920 on a scale-2 monitor gives x = -200 and
  // width 3840. Products are taken in 64 bits, so a huge value is clamped to the 32-bit range
  // instead of wrapping, and a negative size becomes 0.
  return {
      static_cast<std::int32_t>(fit(std::int64_t{area.x} * scale, int_low, int_high)),
      static_cast<std::int32_t>(fit(std::int64_t{area.y} * scale, int_low, int_high)),
      static_cast<std::uint32_t>(fit(std::int64_t{area.width} * scale, 0, size_high)),
      static_cast<std::uint32_t>(fit(std::int64_t{area.height} * scale, 0, size_high)),
  };
}

shell::Monitor describe(GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {physical(area, scale), static_cast<double>(scale)};
}

bool contains(GdkMonitor* monitor, shell::ScreenPoint point) {
  GdkRectangle bounds;
  gdk_monitor_get_geometry(monitor, &bounds);
  const shell::WorkArea area = physical(bounds, gdk_monitor_get_scale_factor(monitor));
  // Bounds are half-open, so a point on the right or bottom edge belongs to the neighbouring
  // monitor. The edges are summed in double, so x plus width cannot overflow.
  return point.x >= area.x && point.y >= area.y &&
         point.x < static_cast<double>(area.x) + area.width &&
         point.y < static_cast<double>(area.y) + area.height;
}

} // namespace

std::expected<std::optional<shell::Monitor>, std::string>
monitor_containing(shell::ScreenPoint point) {
  auto display = default_display();
  if (!display) {
    return std::unexpected(std::move(display.error()));
  }
  // Not gdk_display_get_monitor_at_point: that answers the nearest monitor for a point on none.
  const int count = gdk_display_get_n_monitors(*display);
  // Where geometries overlap, the first monitor in GDK's order wins.
  for (int index = 0; index < count; ++index) {
    GdkMonitor* monitor = gdk_display_get_monitor(*display, index);
    if (monitor != nullptr && contains(monitor, point)) {
      return describe(monitor);
    }
  }
  return std::nullopt;
}

std::expected<std::optional<shell::Monitor>, std::string> primary_monitor() {
  auto display = default_display();
  if (!display) {
    return std::unexpected(std::move(display.error()));
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(*display);
  if (monitor == nullptr) {
    return std::nullopt;
  }
  return describe(monitor);
}

} // namespace palvane::desktop::gtk
