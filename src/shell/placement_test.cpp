/*
 * Checks the placement arithmetic with tables of literal rectangles and expected corners, without
 * a window or a platform. The cases sit on and beside the limits where the rules change: margins,
 * the middle of the screen, the icon-sized square at the origin and monitor edges. A changed
 * constant in placement.hpp therefore shows up as shifted numbers here.
 */
#include "shell/placement.hpp"

#include <gtest/gtest.h>

namespace kelpa::shell {
namespace {

TEST(RoundHalfAwayFromZero, RoundsHalvesAwayFromZero) {
  const struct {
    double value;
    long expected;
  } cases[] = {{-389.5, -390}, {389.5, 390}, {-0.5, -1}, {0.5, 1}, {2.4, 2}, {-2.4, -2}, {-2.6, -3}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(round_half_away_from_zero(c.value), c.expected) << c.value;
}

struct PlacementCase {
  const char* name;
  PixelRect icon;
  PixelRect screen;
  PixelSize panel;
  PixelPoint expected;
};

// A Retina-sized screen and a panel at scale 2, as in the common case.
constexpr PixelRect kScreen{0, 0, 2880, 1800};
constexpr PixelSize kPanel{824, 1120};

// The right limit is 2880 - 12 - 824 = 2044, which an icon at 2444 reaches exactly. On the
// 830-pixel screen it would be -6, so the left margin of 12 wins. The icon at y 870 has its
// doubled centre at 1764, not above 1800, so the panel still drops below and is raised to 1800 -
// 12 - 1120 = 668. At y 1760 it rises instead, to 1760 - 10 - 1120 = 630.
TEST(PanelPosition, FollowsTheRule) {
  const PlacementCase cases[] = {
      {"centred under the icon", {1500, 0, 44, 24}, kScreen, kPanel, {1110, 34}},
      {"odd icon width rounds the half away from zero", {1500, 0, 45, 24}, kScreen, kPanel, {1110, 34}},
      {"near the right edge keeps the margin", {2850, 0, 24, 24}, kScreen, kPanel, {2044, 34}},
      {"near the left edge keeps the margin", {5, 0, 24, 24}, kScreen, kPanel, {12, 34}},
      {"exactly at the right limit", {2044 + 400, 0, 24, 24}, kScreen, kPanel, {2044, 34}},
      {"screen narrower than panel plus margins, icon left", {10, 0, 24, 24}, {0, 0, 830, 1800}, kPanel, {12, 34}},
      {"screen narrower than panel plus margins, icon right", {800, 0, 24, 24}, {0, 0, 830, 1800}, kPanel, {12, 34}},
      {"short screen: top limited by the top margin", {1500, 0, 44, 24}, {0, 0, 2880, 1000}, kPanel, {1110, 12}},
      {"short screen below an icon lower down", {1500, 600, 44, 24}, {0, 0, 2880, 1000}, kPanel, {1110, 12}},
      {"icon just above the middle: bottom keeps the margin", {1500, 870, 44, 24}, kScreen, kPanel, {1110, 668}},
      {"icon in a bottom bar: the panel rises above it", {1500, 1760, 44, 40}, kScreen, kPanel, {1110, 630}},
      {"bottom bar of a tint2 tray", {900, 770, 24, 30}, {0, 0, 1280, 800}, {412, 560}, {706, 200}},
      {"bottom bar, short screen: top margin", {1500, 950, 44, 50}, {0, 0, 2880, 1000}, kPanel, {1110, 12}},
      {"bottom bar of a monitor below the origin", {1500, 1800 + 1760, 44, 40}, {0, 1800, 2880, 1800}, kPanel,
       {1110, 1800 + 630}},
      {"second monitor to the right", {3000 + 1500, 0, 44, 24}, {3000, 0, 2880, 1800}, kPanel, {4110, 34}},
      {"second monitor, icon at its left edge", {3001, 0, 24, 24}, {3000, 0, 2880, 1800}, kPanel, {3012, 34}},
      {"monitor above the origin", {1500, -1800, 44, 24}, {0, -1800, 2880, 1800}, kPanel, {1110, -1766}},
      {"scale 1 panel under a tint2 tray icon", {900, 0, 24, 30}, {0, 0, 1280, 800}, {412, 560}, {706, 40}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel_position(c.icon, c.screen, c.panel), c.expected) << c.name;
  }
}

// Half the size is taken off each coordinate, 12 at scale 1 and 24 at scale 2, which may give a
// negative y: 15 - 24 = -9. The rectangle is not clipped to the screen.
TEST(PointPlacement, AnIconOfTheAssumedSizeAroundThePoint) {
  EXPECT_EQ(icon_rect_around_point({1000, 15}, 1), (PixelRect{988, 3, 24, 24}));
  EXPECT_EQ(icon_rect_around_point({1000, 15}, 2), (PixelRect{976, -9, 48, 48}));
  EXPECT_EQ(icon_rect_around_point({1000, 15}, 0), (PixelRect{988, 3, 24, 24}));
}

// A point is refused near the origin only when both coordinates are below 32 times the scale, so
// (12, 32) is known at scale 1 while (40, 15) is not at scale 2. The square belongs to the
// desktop's origin, not to each monitor's, so the second monitor's corner at (1280, 0) is known.
TEST(PointPlacement, UnknownPoints) {
  const PixelRect second_monitor{1280, 0, 1920, 1080};
  const struct {
    PixelPoint point;
    PixelRect monitor;
    int scale;
    bool known;
  } cases[] = {
      {{0, 0}, kScreen, 1, false},  // hosts that know no point send this
      {{12, 15}, kScreen, 1, false},  // waybar 0.9: the click inside the icon
      {{1, 0}, kScreen, 1, false},
      {{31, 31}, kScreen, 1, false},
      {{32, 15}, kScreen, 1, true},
      {{12, 32}, kScreen, 1, true},
      {{40, 15}, kScreen, 2, false},  // an icon twice the size on a HiDPI screen
      {{64, 15}, kScreen, 2, true},
      {{2879, 1799}, kScreen, 1, true},
      {{2880, 10}, kScreen, 1, false},
      {{100, 1800}, kScreen, 1, false},
      {{-1, 100}, kScreen, 1, false},
      {{1280, 0}, second_monitor, 1, true},
      {{1279, 5}, second_monitor, 1, false},
      // (0, 0) stays unknown even where a monitor's corner is there.
      {{0, 0}, {0, 0, 1280, 800}, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(point_is_known(c.point, c.monitor, c.scale), c.known) << c.point.x << "," << c.point.y << " x" << c.scale;
  }
}

// The first corner is 1280 - 12 - 412 = 856 and 30 + 12 = 42. The second panel is taller than its
// work area, yet the top stays at the margin, as the height plays no part. In the narrow area 100
// + 300 - 12 - 412 = -24 is raised to 112.
TEST(PointPlacement, CornerOfTheWorkArea) {
  EXPECT_EQ(panel_corner_position({0, 30, 1280, 770}, {412, 560}), (PixelPoint{856, 42}));
  EXPECT_EQ(panel_corner_position({1280, 0, 1920, 1050}, {824, 1120}), (PixelPoint{2364, 12}));
  // A work area narrower than the panel keeps the left margin.
  EXPECT_EQ(panel_corner_position({100, 0, 300, 600}, {412, 560}), (PixelPoint{112, 12}));
}

}  // namespace
}  // namespace kelpa::shell
