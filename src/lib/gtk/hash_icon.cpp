#include "lib/gtk/hash_icon.hpp"

namespace kelpa::gtk {

void draw_hash_icon(cairo_t* cr, double size, double red, double green, double blue, double alpha) {
  cairo_save(cr);
  cairo_scale(cr, size / 64.0, size / 64.0);
  cairo_set_source_rgba(cr, red, green, blue, alpha);
  cairo_set_line_width(cr, 7.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Two slanted uprights and two bars, drawn on a 64-unit grid.
  cairo_move_to(cr, 26, 10);
  cairo_line_to(cr, 20, 54);
  cairo_move_to(cr, 44, 10);
  cairo_line_to(cr, 38, 54);
  cairo_move_to(cr, 12, 24);
  cairo_line_to(cr, 54, 24);
  cairo_move_to(cr, 10, 40);
  cairo_line_to(cr, 52, 40);
  cairo_stroke(cr);
  cairo_restore(cr);
}

cairo_surface_t* hash_icon_surface(int size, double red, double green, double blue) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_hash_icon(cr, size, red, green, blue);
  cairo_destroy(cr);
  return surface;
}

}  // namespace kelpa::gtk
