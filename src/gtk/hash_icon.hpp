#pragma once
// The tray icon's artwork, drawn in code so no image file has to ship: a
// hash sign with two slanted upright strokes and two horizontal strokes, in
// one colour on a transparent background, with an optional faint halo.

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gtk/tray_colors.hpp"

namespace kelpa::gtk {

inline constexpr int kHashIconSize = 64;

// A new 64 x 64 RGBA image in the given colours; the caller owns the
// reference.
GdkPixbuf* create_hash_icon(const GlyphStyle& style);

// Draws the same hash sign scaled into a size x size square at the current
// origin, in the given colour. The installed application icons use it.
void draw_hash_sign(cairo_t* cr, double size, double red, double green, double blue);

}  // namespace kelpa::gtk
