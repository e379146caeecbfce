/*
 * Chooses the colours for the tray glyph, asking the tray first and the GTK theme second.
 * current_glyph_style reads a property of the window that owns the screen's tray selection and
 * scales its channels to 0..1. A display that is not X11, a missing owner or an unusable value
 * yields an empty optional, which leads to the theme's text colour with a black or white halo.
 * Nothing is cached, so each call looks the colours up again.
 */
#include "gtk/tray/icon_colors.hpp"

#include <algorithm>
#include <string>

#include "gtk/x11/xlib.hpp"

#include <X11/Xatom.h>

namespace kelpa::gtk {

namespace {

constexpr double kChannelMax = 65535.0;

// Values above 16 bits are capped, so 70000 gives 1 rather than 1.07.
double channel(unsigned long value) { return std::min(static_cast<double>(value), kChannelMax) / kChannelMax; }

// The theme's ordinary text colour, as a label in a window would show it.
GlyphColor theme_text_color(GdkScreen* screen) {
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WINDOW);
  gtk_widget_path_append_type(path, GTK_TYPE_LABEL);
  GtkStyleContext* context = gtk_style_context_new();
  gtk_style_context_set_path(context, path);
  if (screen != nullptr) gtk_style_context_set_screen(context, screen);
  GdkRGBA color{};
  gtk_style_context_get_color(context, GTK_STATE_FLAG_NORMAL, &color);
  g_object_unref(context);
  gtk_widget_path_unref(path);
  return GlyphColor{color.red, color.green, color.blue};
}

}  // namespace

bool GlyphColor::is_light() const {
  // Relative luminance with the sRGB weights; good enough to pick a halo.
  return 0.2126 * red + 0.7152 * green + 0.0722 * blue > 0.5;
}

std::optional<GlyphColor> tray_foreground(std::span<const unsigned long> colors) {
  if (colors.size() < 3) return std::nullopt;
  return GlyphColor{channel(colors[0]), channel(colors[1]), channel(colors[2])};
}

std::optional<GlyphColor> tray_foreground(GdkDisplay* display, int screen) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Window manager = XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False));
  if (manager == 0) return std::nullopt;

  // The manager can go away between the two requests; that is no colour.
  gdk_x11_display_error_trap_push(display);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Asks for up to twelve 32-bit items. A property of another type still returns Success but
  // without its data, so type and format are checked below too.
  const int status = XGetWindowProperty(x, manager, XInternAtom(x, "_NET_SYSTEM_TRAY_COLORS", False), 0, 12, False,
                                        XA_CARDINAL, &type, &format, &count, &remaining, &data);
  gdk_x11_display_error_trap_pop_ignored(display);

  std::optional<GlyphColor> color;
  if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
    // Xlib hands 32-bit items back as longs.
    color = tray_foreground(std::span<const unsigned long>(reinterpret_cast<unsigned long*>(data), count));
  }
  // The channels are already copied into color, so Xlib's buffer can go.
  if (data != nullptr) XFree(data);
  return color;
}

GlyphStyle current_glyph_style(GdkDisplay* display, int screen) {
  if (auto tray = tray_foreground(display, screen)) return GlyphStyle{*tray, std::nullopt};
  const GlyphColor text = theme_text_color(display != nullptr ? gdk_display_get_default_screen(display) : nullptr);
  // White text has luminance 1 and gets a black halo; pure blue, at 0.0722, counts as dark and
  // gets a white one.
  const GlyphColor halo = text.is_light() ? GlyphColor{0, 0, 0} : GlyphColor{1, 1, 1};
  return GlyphStyle{text, halo};
}

}  // namespace kelpa::gtk
