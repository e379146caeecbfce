#pragma once
// Where the panel drops: centred under the tray icon, kept inside the screen.
// All numbers are physical pixels.

#include "shell/platform.hpp"

namespace kelpa::shell {

inline constexpr int kPanelScreenMargin = 12;
inline constexpr int kPanelGapBelowIcon = 10;

// Rounds to the nearest integer, halves away from zero (-389.5 -> -390).
long round_half_away_from_zero(double value);

// The panel's outer top-left corner for an icon at `icon` on a monitor whose
// whole screen is `screen`, for a panel of outer size `panel`.
//
// The left edge keeps the margin from the screen's left edge always, and from
// the right edge when the panel fits. The top sits a gap below the icon, raised
// when the bottom would come closer than the margin to the screen's bottom,
// but never above the top margin. An icon in the lower half of the screen sits
// in a bar at the bottom, as many Linux desktops have it: there the panel
// rises above the icon by the same gap, rather than covering the icon and
// its bar, again never above the top margin.
PixelPoint panel_position(const PixelRect& icon, const PixelRect& screen, PixelSize panel);

// A StatusNotifierItem host gives the point of the click, not the icon's
// rectangle: the panel is placed as for an icon of this many logical pixels
// centred on that point, so it drops clear of the bar the icon sits in.
inline constexpr int kAssumedIconSize = 24;
PixelRect icon_rect_around_point(PixelPoint point, int scale);

// Whether a point from a host names a place: hosts that know none send
// (0, 0) or a point off every screen, and some (waybar 0.9) send the click's
// place inside the icon itself, a point within an icon's size of the origin.
// `nearest_monitor` is the bounds of the monitor nearest to the point, and
// `scale` its scale factor.
inline constexpr int kLargestIconSize = 32;
bool point_is_known(PixelPoint point, const PixelRect& nearest_monitor, int scale);

// With no icon and no point to go by: the top-right corner of the work area,
// the margin away from its edges (and never left of its left margin).
PixelPoint panel_corner_position(const PixelRect& work_area, PixelSize panel);

}  // namespace kelpa::shell
