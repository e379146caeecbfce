#pragma once
// The XEmbed tray icon: an X11 system-tray icon with the hash artwork, the
// tooltip "kelpa", clicks reported to the shell, and a one-item menu on the
// right button. GtkStatusIcon is the one GTK facility that reports the icon's
// rectangle on screen, which the panel needs to drop below it.

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "gtk/tray/icon_colors.hpp"
#include "shell/platform.hpp"

namespace kelpa::gtk {

class XEmbedTrayIcon final : public shell::TrayHost {
 public:
  static Result<std::unique_ptr<XEmbedTrayIcon>> create(shell::ShellEvents& events);
  ~XEmbedTrayIcon() override;
  XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
  XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

  std::optional<shell::PixelRect> icon_rect() override;
  // Shown once a tray embedded the icon; a tray that is there embeds it at
  // once, so an icon still alone after a moment has no tray to go to.
  shell::TrayIconState icon_state() override;

 private:
  XEmbedTrayIcon(shell::ShellEvents& events, GtkStatusIcon* icon, GtkWidget* menu);

  // Draws the glyph in the colours the tray and the theme ask for now; kept
  // as it is when they have not changed.
  void paint();
  static void on_look_changed(GObject* source, GParamSpec* property, gpointer self);
  static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static void on_menu_item(GtkMenuItem* item, gpointer self);

  shell::ShellEvents& events_;
  GtkStatusIcon* icon_;
  GtkWidget* menu_;
  GtkSettings* settings_ = nullptr;
  std::optional<GlyphStyle> painted_;
  gint64 created_at_ = g_get_monotonic_time();
};

}  // namespace kelpa::gtk
