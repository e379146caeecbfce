/*
 * Draws a hash sign with cairo and turns it into a pixbuf. create_hash_icon clears an image
 * surface, has draw_hash_sign stroke it in black, and copies the pixels out before releasing the
 * surface.
 */
#include "lib/gtk/hash_icon.hpp"

#include <gdk/gdk.h>

namespace kelpa::gtk {

void draw_hash_sign(cairo_t* cr, double size, double red, double green, double blue) {
  cairo_save(cr);
  // The coordinates below lie on a 64-unit grid: a size of 32 scales by 0.5, so the 6.5 stroke
  // comes out 3.25 wide.
  cairo_scale(cr, size / kHashIconSize, size / kHashIconSize);
  cairo_set_source_rgba(cr, red, green, blue, 1);
  cairo_set_line_width(cr, 6.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Upright strokes lean right, as in a typed "#".
  cairo_move_to(cr, 27, 8);
  cairo_line_to(cr, 19, 56);
  cairo_move_to(cr, 45, 8);
  cairo_line_to(cr, 37, 56);
  // Horizontal strokes.
  cairo_move_to(cr, 10, 23);
  cairo_line_to(cr, 55, 23);
  cairo_move_to(cr, 9, 41);
  cairo_line_to(cr, 54, 41);
  cairo_stroke(cr);
  cairo_restore(cr);
}

GdkPixbuf* create_hash_icon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHashIconSize, kHashIconSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);

  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  draw_hash_sign(cr, kHashIconSize, 0, 0, 0);
  cairo_destroy(cr);

  // Pending drawing must reach the surface's memory before its pixels are read.
  cairo_surface_flush(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kHashIconSize, kHashIconSize);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace kelpa::gtk
