#pragma once
// The tray icon's artwork, drawn in code so no image file has to ship: a
// hash sign with two slanted upright strokes and two horizontal strokes,
// black on a transparent background.

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace kelpa::gtk {

inline constexpr int kHashIconSize = 64;

// A new 64 x 64 RGBA image; the caller owns the reference.
GdkPixbuf* create_hash_icon();

}  // namespace kelpa::gtk
