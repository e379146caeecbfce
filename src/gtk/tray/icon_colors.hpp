#pragma once
// The colour of the tray glyph. The icon is a template: one colour on
// transparency, like the other icons in the bar. A tray that says which
// colour its icons should take (the _NET_SYSTEM_TRAY_COLORS property of the
// tray manager, which panels set from their own theme) is followed; without
// it the glyph takes the desktop theme's text colour and a faint halo of the
// opposite shade, so it stays visible on a light or a dark bar alike.

#include <gtk/gtk.h>

#include <optional>
#include <span>

namespace kelpa::gtk {

struct GlyphColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  bool is_light() const;
  bool operator==(const GlyphColor&) const = default;
};

struct GlyphStyle {
  GlyphColor glyph;
  // Drawn under the glyph, a little wider, when the tray gave no colour.
  std::optional<GlyphColor> halo;
  bool operator==(const GlyphStyle&) const = default;
};

// The foreground of a _NET_SYSTEM_TRAY_COLORS value: twelve 16-bit channels
// (foreground, error, warning, success), of which the first three matter.
// Nothing when the value is too short to hold them.
std::optional<GlyphColor> tray_foreground(std::span<const unsigned long> colors);

// The foreground the tray on `screen` of `display` asks for, if any.
std::optional<GlyphColor> tray_foreground(GdkDisplay* display, int screen);

// The colours to draw the glyph in right now.
GlyphStyle current_glyph_style(GdkDisplay* display, int screen);

}  // namespace kelpa::gtk
