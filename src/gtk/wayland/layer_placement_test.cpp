#include "gtk/wayland/layer_placement.hpp"

#include <gtest/gtest.h>

namespace kelpa::gtk {
namespace {

TEST(LayerPlacementTest, TheShellsCornerBecomesAnEdgeAndMargins) {
  const shell::PixelSize panel{412, 560};
  struct Case {
    const char* name;
    shell::PixelPoint top_left;
    shell::PixelSize panel;
    shell::PixelRect monitor;
    int scale;
    LayerPlacement expected;
  };
  const Case cases[] = {
      // The top-right corner of a 1280 x 800 screen (no click point known).
      {"corner of the only monitor", {856, 12}, panel, {0, 0, 1280, 800}, 1, {LayerEdge::top, 856, 10}},
      {"under an icon in a top bar", {700, 40}, panel, {0, 0, 1280, 800}, 1, {LayerEdge::top, 700, 10}},
      // Raised above an icon at the bottom: the corner is in the top half,
      // the panel is not.
      {"above an icon in a bottom bar", {700, 210}, panel, {0, 0, 1280, 800}, 1, {LayerEdge::bottom, 700, 10}},
      {"second monitor to the right", {2000, 40}, panel, {1280, 0, 1920, 1080}, 1, {LayerEdge::top, 720, 10}},
      {"second monitor below", {100, 1400}, panel, {0, 1080, 1920, 1080}, 1, {LayerEdge::bottom, 100, 10}},
      {"doubled scale: logical margins", {1712, 24}, {824, 1120}, {0, 0, 2560, 1600}, 2, {LayerEdge::top, 856, 5}},
      {"left of the monitor is its edge", {-40, 12}, panel, {0, 0, 1280, 800}, 1, {LayerEdge::top, 0, 10}},
  };
  for (const auto& c : cases) {
    const auto got = layer_placement(c.top_left, c.panel, c.monitor, c.scale);
    EXPECT_EQ(got.edge, c.expected.edge) << c.name;
    EXPECT_EQ(got.left_margin, c.expected.left_margin) << c.name;
    EXPECT_EQ(got.edge_margin, c.expected.edge_margin) << c.name;
  }
}

}  // namespace
}  // namespace kelpa::gtk
