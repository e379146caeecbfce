#pragma once
// The panel's place as a layer surface. A layer surface cannot be moved to a
// point on the screen: it is anchored to edges of one monitor and kept a
// margin away from them, and the compositor fits it inside what the bars
// leave free. So the corner the shell's placement picked becomes a left
// margin (the shell still decides x: under the click, or the top-right
// corner) and an edge: the top one, or the bottom one when the panel was to
// sit in the lower half of the monitor (a bar at the bottom), a small gap
// away from the bar.

#include "shell/platform.hpp"

namespace kelpa::gtk {

enum class LayerEdge { top, bottom };

struct LayerPlacement {
  LayerEdge edge = LayerEdge::top;
  int left_margin = 0;  // logical pixels from the monitor's left edge
  int edge_margin = 0;  // logical pixels from the bar (or the edge when none)
  bool operator==(const LayerPlacement&) const = default;
};

// `top_left` and `panel` are the panel's outer corner and size, `monitor` the
// bounds of the monitor it goes on, all in physical pixels; `scale` is that
// monitor's scale factor.
LayerPlacement layer_placement(shell::PixelPoint top_left, shell::PixelSize panel, const shell::PixelRect& monitor,
                               int scale);

}  // namespace kelpa::gtk
