#include "gtk/tray/tray_icon.hpp"

#include <gtk/gtk.h>

#include "gtk/tray/icon_drawing.hpp"
#include "gtk/tray/icon_colors.hpp"
#include "gtk/x11/x11_display.hpp"

namespace kelpa::gtk {
namespace {

// No X11 tray tells a D-Bus host's colours: the glyph with its halo reads
// on light and dark panels alike.
std::vector<IconPixmap> status_notifier_pixmaps() {
  return create_hash_icon_pixmaps(current_glyph_style(gdk_display_get_default(), 0));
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

TrayIcon::~TrayIcon() {
  decided();
  item_.reset();
  xembed_.reset();
}

Status TrayIcon::use(shell::TrayProtocol protocol) {
  if (protocol == shell::TrayProtocol::status_notifier) {
    xembed_.reset();
    xembed_impossible_ = false;
    return ok_status();
  }
  if (xembed_) return ok_status();
  // GtkStatusIcon is X11 only; without the D-Bus icon there is no icon.
  xembed_impossible_ = !is_x11_display(gdk_display_get_default());
  if (xembed_impossible_) return ok_status();
  auto xembed = XEmbedTrayIcon::create(events_);
  if (!xembed.ok()) return std::move(xembed).take_error();
  xembed_ = std::move(xembed).value();
  return ok_status();
}

void TrayIcon::decided() {
  if (undecided_timeout_ != 0) g_source_remove(undecided_timeout_);
  undecided_timeout_ = 0;
}

gboolean TrayIcon::on_undecided(gpointer self) {
  auto* tray = static_cast<TrayIcon*>(self);
  tray->undecided_timeout_ = 0;
  if (auto used = tray->use(shell::TrayProtocol::xembed); !used.ok()) g_warning("%s", used.error().c_str());
  return G_SOURCE_REMOVE;
}

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(shell::ShellEvents& events) {
  auto tray = std::unique_ptr<TrayIcon>(new TrayIcon(events));
  StatusNotifierItem::Hooks hooks;
  hooks.events = &events;
  hooks.protocol_changed = [self = tray.get()](shell::TrayProtocol protocol) {
    self->decided();
    if (auto used = self->use(protocol); !used.ok()) g_warning("%s", used.error().c_str());
  };
  tray->item_ = StatusNotifierItem::create(std::move(hooks), status_notifier_pixmaps(), installed_icon_name());
  if (!tray->item_) {
    // No session bus: the XEmbed icon is the only one there can be.
    if (auto used = tray->use(shell::TrayProtocol::xembed); !used.ok()) return fail(used.error());
    return tray;
  }
  // Until the session bus says which icon a host draws, show neither, so a
  // desktop with both trays never sees two icons; a bus that does not answer
  // soon leaves the XEmbed icon.
  tray->undecided_timeout_ = g_timeout_add(kDecisionPatienceMs, on_undecided, tray.get());
  return tray;
}

}  // namespace kelpa::gtk
