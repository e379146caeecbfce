#include "gtk/wayland/layer_placement.hpp"

#include <algorithm>
#include <cmath>

#include "shell/placement.hpp"

namespace kelpa::gtk {

LayerPlacement layer_placement(shell::PixelPoint top_left, shell::PixelSize panel, const shell::PixelRect& monitor,
                               int scale) {
  const double s = std::max(1, scale);
  LayerPlacement placement;
  // The panel's middle, not its corner, says which half it belongs to: a
  // panel raised above an icon at the bottom may well start in the top half.
  const double panel_middle = top_left.y + panel.height / 2.0;
  const double monitor_middle = monitor.y + monitor.height / 2.0;
  placement.edge = panel_middle > monitor_middle ? LayerEdge::bottom : LayerEdge::top;
  placement.left_margin = std::max(0, static_cast<int>(std::lround((top_left.x - monitor.x) / s)));
  placement.edge_margin = std::max(1, static_cast<int>(std::lround(shell::kPanelGapBelowIcon / s)));
  return placement;
}

}  // namespace kelpa::gtk
