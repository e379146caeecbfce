// kelpa-icon SIZE OUT.png — writes the application icon at SIZE pixels:
// the hash sign in white on a rounded dark tile, as app menus expect a
// coloured square rather than a bare glyph.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gtk/tray/icon_drawing.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelpa-icon SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "kelpa-icon: size must be 16..1024\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size;
  const double inset = s * 0.06, radius = s * 0.22, w = s - 2 * inset;
  cairo_new_sub_path(cr);
  cairo_arc(cr, inset + w - radius, inset + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, inset + w - radius, inset + w - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, inset + radius, inset + w - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.16, 0.20, 0.24);
  cairo_fill(cr);
  cairo_translate(cr, s * 0.18, s * 0.18);
  kelpa::gtk::draw_hash_sign(cr, s * 0.64, 1, 1, 1);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "kelpa-icon: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
