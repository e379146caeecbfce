#pragma once
// The tray icon's artwork, drawn in code so no image file has to ship: a
// hash sign with two slanted upright strokes and two horizontal strokes, in
// one colour on a transparent background, with an optional faint halo.

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "gtk/tray/icon_colors.hpp"

namespace kelpa::gtk {

inline constexpr int kHashIconSize = 64;

// A new 64 x 64 RGBA image in the given colours; the caller owns the
// reference.
GdkPixbuf* create_hash_icon(const GlyphStyle& style);

// One size of the icon as a StatusNotifierItem host reads it.
struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> argb;  // ARGB32 in network byte order
};

// The icon in the sizes panels draw tray icons at (16 to 64 pixels), smallest
// first; empty when it cannot be drawn.
std::vector<IconPixmap> create_hash_icon_pixmaps(const GlyphStyle& style);

// Draws the same hash sign scaled into a size x size square at the current
// origin, in the given colour. The installed application icons use it.
void draw_hash_sign(cairo_t* cr, double size, double red, double green, double blue);

}  // namespace kelpa::gtk
