/*
 * Shows the icon through GtkStatusIcon, repaints it when the desktop's look changes, and passes
 * clicks and the menu choice on to the shell. create builds the menu and the icon, paints once,
 * and only then connects the signals, all of which carry a raw pointer to the object. Whatever
 * changes the look ends in paint, which compares the wanted style with painted_ and skips needless
 * work. Position and state are read from GTK on each request, not stored.
 */
#include "gtk/tray/xembed_tray_icon.hpp"

#include "gtk/tray/icon_drawing.hpp"
#include "gtk/x11/xlib.hpp"

// GtkStatusIcon is deprecated because Wayland has no system tray; on X11 it
// is still the only tray API that gives the icon's geometry.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace kelpa::gtk {

namespace {

// Ties a menu item to its id: create stores the id under this key and on_menu_item reads it back.
constexpr const char* kMenuItemIdKey = "kelpa-menu-item-id";

// Other buttons, such as the side buttons of a mouse, give no value, and on_button then leaves the
// event alone.
std::optional<shell::MouseButton> button_of(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY: return shell::MouseButton::left;
    case GDK_BUTTON_MIDDLE: return shell::MouseButton::middle;
    case GDK_BUTTON_SECONDARY: return shell::MouseButton::right;
    default: return std::nullopt;
  }
}

}  // namespace

Result<std::unique_ptr<XEmbedTrayIcon>> XEmbedTrayIcon::create(shell::ShellEvents& events) {
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* quit = gtk_menu_item_new_with_label("Quit kelpa");
  if (menu == nullptr || quit == nullptr) return fail("kelpa could not create the tray icon's menu.");
  g_object_set_data(G_OBJECT(quit), kMenuItemIdKey, const_cast<char*>(shell::kQuitMenuItemId.data()));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), quit);
  gtk_widget_show_all(menu);
  // A new menu has only a floating reference; sinking it makes this code the owner, matched by the
  // unref in the destructor.
  g_object_ref_sink(menu);

  // Left unnamed: naming an icon re-creates its tray window, which upsets
  // GDK's frame bookkeeping.
  GtkStatusIcon* icon = gtk_status_icon_new();
  if (icon == nullptr) {
    g_object_unref(menu);
    return fail("kelpa could not create the tray icon.");
  }
  gtk_status_icon_set_title(icon, "kelpa");
  gtk_status_icon_set_tooltip_text(icon, "kelpa");

  // From here the object owns icon and menu, so the failure return below releases both through the
  // destructor. The signals can hold its address because moving the unique_ptr does not move the
  // object.
  auto tray = std::unique_ptr<XEmbedTrayIcon>(new XEmbedTrayIcon(events, icon, menu));
  tray->paint();
  // painted_ is still empty only if no image could be made, as paint sets it last.
  if (!tray->painted_) return fail("kelpa could not draw the tray icon.");
  // A tray that starts (or restarts) may ask for another colour, and so may
  // a change of desktop theme.
  g_signal_connect(icon, "notify::embedded", G_CALLBACK(on_look_changed), tray.get());
  tray->settings_ = gtk_settings_get_default();
  if (tray->settings_ != nullptr) {
    // The settings object is shared and outlives this icon, so the reference is held to make
    // disconnecting from it in the destructor possible.
    g_object_ref(tray->settings_);
    g_signal_connect(tray->settings_, "notify::gtk-theme-name", G_CALLBACK(on_look_changed), tray.get());
    g_signal_connect(tray->settings_, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_look_changed),
                     tray.get());
  }
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button), tray.get());
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button), tray.get());
  g_signal_connect(quit, "activate", G_CALLBACK(on_menu_item), tray.get());
  return tray;
}

XEmbedTrayIcon::XEmbedTrayIcon(shell::ShellEvents& events, GtkStatusIcon* icon, GtkWidget* menu)
    : events_(events), icon_(icon), menu_(menu) {}

// Handlers on the settings and the icon are cut first, so neither hiding the icon nor a later
// theme change can call into a half-destroyed object. The handler on the menu item goes with the
// menu.
XEmbedTrayIcon::~XEmbedTrayIcon() {
  if (settings_ != nullptr) {
    g_signal_handlers_disconnect_by_data(settings_, this);
    g_object_unref(settings_);
  }
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void XEmbedTrayIcon::paint() {
  GdkScreen* screen = gtk_status_icon_get_screen(icon_);
  GdkDisplay* display = screen != nullptr ? gdk_screen_get_display(screen) : gdk_display_get_default();
  const int number = screen != nullptr ? gdk_x11_screen_get_screen_number(screen) : 0;
  const GlyphStyle style = current_glyph_style(display, number);
  // An empty painted_ equals no style, so the first call always draws.
  if (painted_ == style) return;
  GdkPixbuf* image = create_hash_icon(style);
  // On failure the old image and painted_ both stay, so the next change of look tries again.
  if (image == nullptr) return;
  gtk_status_icon_set_from_pixbuf(icon_, image);
  // The status icon holds its own reference to the image, so this one is no longer needed.
  g_object_unref(image);
  painted_ = style;
}

void XEmbedTrayIcon::on_look_changed(GObject*, GParamSpec*, gpointer self) { static_cast<XEmbedTrayIcon*>(self)->paint(); }

std::optional<shell::PixelRect> XEmbedTrayIcon::icon_rect() {
  // An icon no tray embedded still answers a geometry (0, 0, 16 x 16): a
  // place nothing is drawn at, so it is no place at all.
  if (!gtk_status_icon_is_embedded(icon_)) return std::nullopt;
  GdkScreen* screen = nullptr;
  GdkRectangle area{};
  if (!gtk_status_icon_get_geometry(icon_, &screen, &area, nullptr)) return std::nullopt;
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  // GTK reports application (logical) pixels; X11 scales every window alike.
  const int scale = gdk_monitor_get_scale_factor(
      gdk_display_get_monitor_at_point(gdk_screen_get_display(screen), area.x, area.y));
  // With a scale factor of 2, an area at (100, 0) of 24 x 24 becomes (200, 0) of 48 x 48.
  return shell::PixelRect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

// Uses the monotonic clock, so setting the system time does not disturb the one-second wait. Not
// embedded after 0.4 s is pending, after 1 s none; none is not final, as a tray that embeds the
// icon later turns it to shown.
shell::TrayIconState XEmbedTrayIcon::icon_state() {
  constexpr gint64 kEmbeddingPatienceUs = 1'000'000;
  if (gtk_status_icon_is_embedded(icon_)) return shell::TrayIconState::shown;
  return g_get_monotonic_time() - created_at_ < kEmbeddingPatienceUs ? shell::TrayIconState::pending
                                                                     : shell::TrayIconState::none;
}

// Serves both the press and the release signal and tells them apart by the event type. GDK sends a
// double click after the ordinary presses, so the shell hears those first; a triple click falls to
// the default and is not reported.
gboolean XEmbedTrayIcon::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<XEmbedTrayIcon*>(self);
  const auto button = button_of(event->button);
  if (!button) return FALSE;

  shell::TrayPointerEvent pointer;
  pointer.button = *button;
  switch (event->type) {
    case GDK_BUTTON_PRESS: pointer.state = shell::ButtonState::pressed; break;
    case GDK_BUTTON_RELEASE: pointer.state = shell::ButtonState::released; break;
    case GDK_2BUTTON_PRESS:
      pointer.kind = shell::PointerKind::double_click;
      pointer.state = shell::ButtonState::pressed;
      break;
    default: return FALSE;
  }
  tray->events_.on_tray_pointer(pointer);

  if (*button == shell::MouseButton::right && event->type == GDK_BUTTON_PRESS) {
    gtk_menu_popup(GTK_MENU(tray->menu_), nullptr, nullptr, gtk_status_icon_position_menu, tray->icon_,
                   event->button, event->time);
    // Stops further handling of the press, since the menu is already open; other events stay open
    // to GTK's own handling.
    return TRUE;
  }
  return FALSE;
}

void XEmbedTrayIcon::on_menu_item(GtkMenuItem* item, gpointer self) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kMenuItemIdKey));
  if (id != nullptr) static_cast<XEmbedTrayIcon*>(self)->events_.on_tray_menu_item(id);
}

}  // namespace kelpa::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
