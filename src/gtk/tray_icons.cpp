#include "gtk/tray_icons.hpp"

#include <gtk/gtk.h>

#include "gtk/hash_icon.hpp"
#include "gtk/tray_colors.hpp"

namespace kelpa::gtk {
namespace {

// The sizes panels draw tray icons at; a host scales the nearest.
constexpr int kPixmapSizes[] = {16, 22, 24, 32, 48, 64};

std::vector<IconPixmap> hash_pixmaps() {
  std::vector<IconPixmap> pixmaps;
  // No X11 tray tells a D-Bus host's colours: the glyph with its halo reads
  // on light and dark panels alike.
  const GlyphStyle style = current_glyph_style(gdk_display_get_default(), 0);
  GdkPixbuf* image = create_hash_icon(style);
  if (image == nullptr) return pixmaps;
  for (int size : kPixmapSizes) {
    GdkPixbuf* scaled = size == kHashIconSize ? GDK_PIXBUF(g_object_ref(image))
                                              : gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_HYPER);
    if (scaled == nullptr) continue;
    IconPixmap pixmap{gdk_pixbuf_get_width(scaled), gdk_pixbuf_get_height(scaled), {}};
    const int stride = gdk_pixbuf_get_rowstride(scaled);
    const int channels = gdk_pixbuf_get_n_channels(scaled);
    const guchar* pixels = gdk_pixbuf_get_pixels(scaled);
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
    pixmaps.push_back(std::move(pixmap));
    g_object_unref(scaled);
  }
  g_object_unref(image);
  return pixmaps;
}

// The themed name the package installs the hash artwork under (the desktop
// entry's Icon), once it is installed; hosts that find it draw it sharper
// than a pixmap. Before that, an empty name sends hosts to the pixmaps.
constexpr const char* kInstalledIconName = "kelpa";

std::string installed_icon_name() {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  return theme != nullptr && gtk_icon_theme_has_icon(theme, kInstalledIconName) ? kInstalledIconName : "";
}

}  // namespace

TrayIcons::~TrayIcons() {
  decided();
  item_.reset();
  xembed_.reset();
}

Status TrayIcons::use(shell::TrayProtocol protocol) {
  if (protocol == shell::TrayProtocol::status_notifier) {
    xembed_.reset();
    return ok_status();
  }
  if (xembed_) return ok_status();
  auto xembed = TrayIcon::create(events_);
  if (!xembed.ok()) return std::move(xembed).take_error();
  xembed_ = std::move(xembed).value();
  return ok_status();
}

void TrayIcons::decided() {
  if (undecided_timeout_ != 0) g_source_remove(undecided_timeout_);
  undecided_timeout_ = 0;
}

gboolean TrayIcons::on_undecided(gpointer self) {
  auto* icons = static_cast<TrayIcons*>(self);
  icons->undecided_timeout_ = 0;
  if (auto used = icons->use(shell::TrayProtocol::xembed); !used.ok()) g_warning("%s", used.error().c_str());
  return G_SOURCE_REMOVE;
}

Result<std::unique_ptr<TrayIcons>> TrayIcons::create(shell::ShellEvents& events) {
  auto icons = std::unique_ptr<TrayIcons>(new TrayIcons(events));
  StatusNotifierItem::Hooks hooks;
  hooks.events = &events;
  hooks.protocol_changed = [self = icons.get()](shell::TrayProtocol protocol) {
    self->decided();
    if (auto used = self->use(protocol); !used.ok()) g_warning("%s", used.error().c_str());
  };
  icons->item_ = StatusNotifierItem::create(std::move(hooks), hash_pixmaps(), installed_icon_name());
  if (!icons->item_) {
    // No session bus: the XEmbed icon is the only one there can be.
    if (auto used = icons->use(shell::TrayProtocol::xembed); !used.ok()) return fail(used.error());
    return icons;
  }
  // Until the session bus says which icon a host draws, show neither, so a
  // desktop with both trays never sees two icons; a bus that does not answer
  // soon leaves the XEmbed icon.
  icons->undecided_timeout_ = g_timeout_add(kDecisionPatienceMs, on_undecided, icons.get());
  return icons;
}

}  // namespace kelpa::gtk
