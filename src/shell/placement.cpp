/*
 * Works out the panel's top-left corner from plain numbers, keeping no state. A click point that
 * passes point_is_known can be turned by icon_rect_around_point into a rectangle that
 * panel_position takes like a real icon's; panel_corner_position needs only the work area.
 */
#include "shell/placement.hpp"

#include <algorithm>
#include <cmath>

namespace kelpa::shell {

long round_half_away_from_zero(double value) { return std::lround(value); }

PixelPoint panel_position(const PixelRect& icon, const PixelRect& screen, PixelSize panel) {
  // Dividing by 2.0 keeps the half: widths 45 and 824 give -389.5, rounded to -390.
  const long desired_left = icon.x + round_half_away_from_zero((icon.width - panel.width) / 2.0);
  const long lowest_left = screen.x + kPanelScreenMargin;
  // On a screen too narrow for the panel this limit would fall below the left one, so it is raised
  // to it: the left margin wins.
  const long highest_left =
      std::max<long>(lowest_left, long{screen.x} + screen.width - kPanelScreenMargin - panel.width);
  const long left = desired_left < lowest_left ? lowest_left : std::min(desired_left, highest_left);

  const long lowest_top = long{screen.y} + kPanelScreenMargin;
  // Compares the doubled centres, so no half is lost; an icon exactly in the middle counts as
  // upper.
  const bool icon_in_lower_half = 2L * icon.y + icon.height > 2L * screen.y + screen.height;
  if (icon_in_lower_half) {
    const long desired_top = long{icon.y} - kPanelGapBelowIcon - panel.height;
    return PixelPoint{static_cast<int>(left), static_cast<int>(std::max(desired_top, lowest_top))};
  }

  const long desired_top = long{icon.y} + icon.height + kPanelGapBelowIcon;
  const long highest_top =
      std::max<long>(lowest_top, long{screen.y} + screen.height - kPanelScreenMargin - panel.height);
  const long top = std::min(desired_top, highest_top);

  return PixelPoint{static_cast<int>(left), static_cast<int>(top)};
}

PixelRect icon_rect_around_point(PixelPoint point, int scale) {
  // A scale of zero or less counts as 1.
  const int size = kAssumedIconSize * std::max(1, scale);
  return PixelRect{point.x - size / 2, point.y - size / 2, size, size};
}

bool point_is_known(PixelPoint point, const PixelRect& nearest_monitor, int scale) {
  const long icon_size = long{kLargestIconSize} * std::max(1, scale);
  const bool inside_an_icon_at_the_origin = point.x >= 0 && point.y >= 0 && point.x < icon_size && point.y < icon_size;
  if (inside_an_icon_at_the_origin) return false;
  // The far edges are outside: on a width of 2880, x 2879 is the last inside.
  return long{point.x} >= nearest_monitor.x && long{point.y} >= nearest_monitor.y &&
         long{point.x} < long{nearest_monitor.x} + nearest_monitor.width &&
         long{point.y} < long{nearest_monitor.y} + nearest_monitor.height;
}

PixelPoint panel_corner_position(const PixelRect& work_area, PixelSize panel) {
  const long lowest_left = long{work_area.x} + kPanelScreenMargin;
  const long left = std::max(lowest_left, long{work_area.x} + work_area.width - kPanelScreenMargin - panel.width);
  return PixelPoint{static_cast<int>(left), static_cast<int>(long{work_area.y} + kPanelScreenMargin)};
}

}  // namespace kelpa::shell
