#pragma once
// kelpa's artwork: a hash sign. The tray icon and the installed application
// icons are drawn from this one function, so they always match.

#include <cairo.h>

namespace kelpa::gtk {

// Draws the hash sign filling a size × size square at the origin, in the
// given colour, on a transparent background.
void draw_hash_icon(cairo_t* cr, double size, double red, double green, double blue, double alpha = 1.0);

// A new size × size ARGB surface with the hash sign; the caller destroys it.
cairo_surface_t* hash_icon_surface(int size, double red, double green, double blue);

}  // namespace kelpa::gtk
