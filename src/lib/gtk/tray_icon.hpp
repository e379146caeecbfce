#pragma once
// The tray icon: an X11 system-tray icon with the hash artwork, the tooltip
// "kelpa", clicks reported to the shell, and a one-item menu on the right
// button. GtkStatusIcon is the one GTK facility that reports the icon's
// rectangle on screen, which the panel needs to drop below it.

#include <gtk/gtk.h>

#include <memory>

#include "lib/platform.hpp"

namespace kelpa::gtk {

class TrayIcon final : public TrayHost {
 public:
  static Result<std::unique_ptr<TrayIcon>> create(ShellEvents& events);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  std::optional<PixelRect> icon_rect() override;

 private:
  TrayIcon(ShellEvents& events, GtkStatusIcon* icon, GtkWidget* menu);

  static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static void on_menu_item(GtkMenuItem* item, gpointer self);

  ShellEvents& events_;
  GtkStatusIcon* icon_;
  GtkWidget* menu_;
};

}  // namespace kelpa::gtk
