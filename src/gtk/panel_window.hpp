#pragma once
// The panel window: undecorated, 412 x 560, not resizable, above other
// windows, out of the taskbar and pager, hidden until asked for, and never
// destroyed while the app runs (closing it only hides it). On a Wayland
// display whose compositor offers layer-shell it is a layer surface instead
// of a window: the only way there to put it under the bar, where the user
// clicked.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>

#include "gtk/wayland/click_away_catcher.hpp"

#include "shell/platform.hpp"

namespace kelpa::gtk {


class PanelWindow final : public shell::WindowHost {
 public:
  // `content` fills the window; `events` hears its focus changes.
  PanelWindow(GtkApplication* app, GtkWidget* content, shell::ShellEvents& events);
  ~PanelWindow() override;
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  GtkWindow* window() const { return window_; }

  Result<bool> is_visible() override;
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status focus() override;
  Status move_to(shell::PixelPoint top_left) override;
  std::optional<shell::PixelSize> outer_size() override;
  std::optional<shell::MonitorInfo> monitor_for(const shell::PixelRect& area) override;
  std::optional<shell::MonitorInfo> primary_monitor() override;
  std::optional<shell::PixelPoint> pointer_position() override;

 private:
  static std::optional<shell::MonitorInfo> info_of(GdkMonitor* monitor);
  int scale() const;
  void become_layer_surface();
  void move_layer_surface(shell::PixelPoint top_left);

  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_query_tooltip(GtkWidget* widget, gint, gint, gboolean, GtkTooltip*, gpointer self);
  static gboolean show_click_away(gpointer self);

  GtkWindow* window_;
  GtkWidget* content_;
  bool layer_surface_ = false;
  // Only for the layer surface: stands in for the focus a click elsewhere
  // does not take from it.
  std::unique_ptr<ClickAwayCatcher> click_away_;
  // The idle source that shows the catcher once the panel's frame is out.
  guint click_away_pending_ = 0;
  // A newly shown panel shows no tooltip until the pointer really moves over
  // it: the element that happens to lie under a pointer resting elsewhere
  // (on the tray icon just clicked) must not pop its tooltip over the page.
  bool tooltips_held_ = false;
  std::optional<std::pair<double, double>> held_at_;
  shell::ShellEvents& events_;
};

}  // namespace kelpa::gtk
