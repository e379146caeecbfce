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

}  // namespace kelpa::shell
