#include "gtk/tray/icon_drawing.hpp"

#include <gdk/gdk.h>

namespace kelpa::gtk {

namespace {

constexpr double kStrokeWidth = 6.5;
// The halo reaches this far beyond each stroke, at this opacity: enough to
// lift the glyph off a bar of its own shade, faint where it contrasts anyway.
constexpr double kHaloReach = 3.5;
constexpr double kHaloAlpha = 0.55;

// The sizes panels draw tray icons at; a host scales the nearest.
constexpr int kPixmapSizes[] = {16, 22, 24, 32, 48, 64};

IconPixmap argb_pixmap(GdkPixbuf* image) {
  IconPixmap pixmap{gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image), {}};
  const int stride = gdk_pixbuf_get_rowstride(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  pixmap.argb.reserve(static_cast<std::size_t>(pixmap.width) * pixmap.height * 4);
  for (int y = 0; y < pixmap.height; ++y) {
    for (int x = 0; x < pixmap.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      pixmap.argb.push_back(channels == 4 ? p[3] : 255);
      pixmap.argb.push_back(p[0]);
      pixmap.argb.push_back(p[1]);
      pixmap.argb.push_back(p[2]);
    }
  }
  return pixmap;
}

void stroke_hash(cairo_t* cr, double size, const GlyphColor& color, double alpha, double width) {
  cairo_save(cr);
  cairo_scale(cr, size / kHashIconSize, size / kHashIconSize);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, alpha);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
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

}  // namespace

void draw_hash_sign(cairo_t* cr, double size, double red, double green, double blue) {
  stroke_hash(cr, size, GlyphColor{red, green, blue}, 1, kStrokeWidth);
}

GdkPixbuf* create_hash_icon(const GlyphStyle& style) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHashIconSize, kHashIconSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);

  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (style.halo) {
    // One pass for the whole halo, so the crossings are no darker than the
    // rest of it.
    cairo_push_group(cr);
    stroke_hash(cr, kHashIconSize, *style.halo, 1, kStrokeWidth + 2 * kHaloReach);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, kHaloAlpha);
  }
  stroke_hash(cr, kHashIconSize, style.glyph, 1, kStrokeWidth);
  cairo_destroy(cr);

  cairo_surface_flush(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kHashIconSize, kHashIconSize);
  cairo_surface_destroy(surface);
  return pixbuf;
}

std::vector<IconPixmap> create_hash_icon_pixmaps(const GlyphStyle& style) {
  std::vector<IconPixmap> pixmaps;
  GdkPixbuf* image = create_hash_icon(style);
  if (image == nullptr) return pixmaps;
  for (int size : kPixmapSizes) {
    GdkPixbuf* scaled = size == kHashIconSize ? GDK_PIXBUF(g_object_ref(image))
                                              : gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_HYPER);
    if (scaled == nullptr) continue;
    pixmaps.push_back(argb_pixmap(scaled));
    g_object_unref(scaled);
  }
  g_object_unref(image);
  return pixmaps;
}

}  // namespace kelpa::gtk
