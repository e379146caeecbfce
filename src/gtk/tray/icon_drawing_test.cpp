#include "gtk/tray/icon_drawing.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelpa::gtk {
namespace {

struct Pixel {
  guchar r, g, b, a;
};

Pixel pixel_at(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return Pixel{p[0], p[1], p[2], p[3]};
}

TEST(HashIcon, IsA64PixelRgbaImageOfStrokesInTheTrayColourOnTransparency) {
  GdkPixbuf* icon = create_hash_icon(GlyphStyle{GlyphColor{0, 0, 0}, std::nullopt});
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 64);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  EXPECT_EQ(gdk_pixbuf_get_n_channels(icon), 4);

  int opaque = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Pixel p = pixel_at(icon, x, y);
      if (p.a > 0) {
        EXPECT_EQ(p.r + p.g + p.b, 0) << "colour at " << x << "," << y;
        ++opaque;
      }
    }
  }
  // The corners and the middle of the hash are see-through; the crossings
  // of the strokes are solid.
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}}) {
    EXPECT_EQ(pixel_at(icon, x, y).a, 0) << x << "," << y;
  }
  EXPECT_EQ(pixel_at(icon, 24, 23).a, 255);
  EXPECT_EQ(pixel_at(icon, 40, 41).a, 255);
  // Strokes, not a filled block: between a tenth and a half of the square.
  EXPECT_GT(opaque, 64 * 64 / 10);
  EXPECT_LT(opaque, 64 * 64 / 2);
  g_object_unref(icon);
}

TEST(HashIcon, WithAHaloTheStrokesAreEdgedInTheOtherShade) {
  GdkPixbuf* icon = create_hash_icon(GlyphStyle{GlyphColor{1, 1, 1}, GlyphColor{0, 0, 0}});
  ASSERT_NE(icon, nullptr);
  // A crossing: the glyph's own colour, solid.
  const Pixel crossing = pixel_at(icon, 24, 23);
  EXPECT_EQ(crossing.a, 255);
  EXPECT_EQ(crossing.r + crossing.g + crossing.b, 3 * 255);
  // Just beyond a stroke's edge (the upper horizontal ends at y 26.25):
  // the halo, dark and part see-through, alike on every stroke.
  for (auto [x, y] : {std::pair{32, 28}, {32, 18}}) {
    const Pixel halo = pixel_at(icon, x, y);
    EXPECT_EQ(halo.r + halo.g + halo.b, 0) << x << "," << y;
    EXPECT_GT(halo.a, 100) << x << "," << y;
    EXPECT_LT(halo.a, 180) << x << "," << y;
  }
  // The corners and the middle of the hash stay see-through.
  for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {32, 32}}) {
    EXPECT_EQ(pixel_at(icon, x, y).a, 0) << x << "," << y;
  }
  g_object_unref(icon);
}

// A StatusNotifierItem host reads ARGB in network byte order: alpha first,
// where the image holds RGBA.
TEST(HashIconPixmaps, HoldEachTraySizeInArgbOrder) {
  const GlyphStyle style{GlyphColor{1, 0, 0}, std::nullopt};
  const std::vector<IconPixmap> pixmaps = create_hash_icon_pixmaps(style);
  std::vector<int> sizes;
  for (const IconPixmap& pixmap : pixmaps) {
    sizes.push_back(pixmap.width);
    EXPECT_EQ(pixmap.height, pixmap.width);
    EXPECT_EQ(pixmap.argb.size(), static_cast<std::size_t>(pixmap.width * pixmap.height * 4)) << pixmap.width;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));

  GdkPixbuf* icon = create_hash_icon(style);
  ASSERT_NE(icon, nullptr);
  const IconPixmap& full = pixmaps.back();
  for (auto [x, y] : {std::pair{24, 23}, {0, 0}, {40, 41}}) {
    const Pixel p = pixel_at(icon, x, y);
    const std::size_t at = static_cast<std::size_t>(y * full.width + x) * 4;
    EXPECT_EQ(full.argb[at], p.a) << x << "," << y;
    EXPECT_EQ(full.argb[at + 1], p.r) << x << "," << y;
    EXPECT_EQ(full.argb[at + 2], p.g) << x << "," << y;
    EXPECT_EQ(full.argb[at + 3], p.b) << x << "," << y;
  }
  // A solid crossing in the glyph's red.
  const std::size_t crossing = static_cast<std::size_t>(23 * full.width + 24) * 4;
  EXPECT_EQ(full.argb[crossing], 255);
  EXPECT_EQ(full.argb[crossing + 1], 255);
  EXPECT_EQ(full.argb[crossing + 2], 0);
  g_object_unref(icon);
}

}  // namespace
}  // namespace kelpa::gtk
