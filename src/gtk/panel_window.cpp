#include "gtk/panel_window.hpp"

#include <gtk-layer-shell.h>

#include <algorithm>
#include <cmath>

#include "gtk/gnome_overview.hpp"
#include "gtk/wayland/layer_keyboard.hpp"
#include "gtk/wayland/layer_placement.hpp"
#include "gtk/x11/server_time.hpp"
#include "gtk/x11/x11_display.hpp"

namespace kelpa::gtk {

PanelWindow::PanelWindow(GtkApplication* app, GtkWidget* content, shell::ShellEvents& events)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), content_(content), events_(events) {
  g_object_ref_sink(window_);
  gtk_window_set_application(window_, app);
  gtk_window_set_title(window_, "kelpa");
  // The role window-manager rules match on.
  gtk_window_set_role(window_, "main");
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, FALSE);
  gtk_widget_set_size_request(GTK_WIDGET(window_), shell::kPanelWidth, shell::kPanelHeight);
  gtk_window_set_keep_above(window_, TRUE);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);
  gtk_window_set_skip_pager_hint(window_, TRUE);
  gtk_window_set_accept_focus(window_, TRUE);
  // A dialog: tiling window managers (sway, i3, Hyprland on XWayland) float
  // dialogs by default, so the panel keeps its size and the place it is
  // moved to instead of being tiled into the layout. Stacking window
  // managers treat it like the normal window it was before. A utility
  // window would float as well, but some window managers never give focus
  // to one on map, and the panel is for typing.
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_focus_on_map(window_, TRUE);
  gtk_container_add(GTK_CONTAINER(window_), content);
  gtk_widget_show_all(content);
  if (!is_x11_display(gtk_widget_get_display(GTK_WIDGET(window_))) && gtk_layer_is_supported()) {
    become_layer_surface();
  }

  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  gtk_widget_add_events(GTK_WIDGET(window_), GDK_POINTER_MOTION_MASK);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(content_, "query-tooltip", G_CALLBACK(on_query_tooltip), this);
}

void PanelWindow::become_layer_surface() {
  // Before the window is realized: the surface's role is fixed when it is
  // made.
  gtk_layer_init_for_window(window_);
  gtk_layer_set_namespace(window_, "kelpa");
  // Above ordinary and fullscreen windows alike, as the panel is on X11.
  gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_OVERLAY);
  // Zero: the panel claims no room of its own, and the compositor keeps it
  // clear of the room the bars claim, so it drops below the bar.
  gtk_layer_set_exclusive_zone(window_, 0);
  // The keyboard on showing, for typing at once; given up to the window the
  // user clicks next, which hides the panel as a lost focus does on X11.
  hold_keyboard(window_);
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  layer_surface_ = true;
  // A click off the panel is a lost focus, as it is on X11.
  click_away_ = std::make_unique<ClickAwayCatcher>(window_, [this] {
    events_.on_window_event(shell::WindowEvent{shell::kPanelWindowLabel, shell::WindowEventKind::focus_lost});
  });
}

PanelWindow::~PanelWindow() {
  if (click_away_pending_ != 0) g_source_remove(click_away_pending_);
  click_away_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

int PanelWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

Result<bool> PanelWindow::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; }

Status PanelWindow::show() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
    tooltips_held_ = true;
    held_at_.reset();
  }
  gtk_widget_show(GTK_WIDGET(window_));
  // The catcher is a whole monitor's buffer to draw. Drawn in the same turn
  // as the panel, it held the panel's first frame back from the compositor,
  // and with it the keyboard, for as long as it took; at idle priority it
  // comes after the panel's frame has been drawn and sent.
  if (click_away_ && click_away_pending_ == 0) click_away_pending_ = g_idle_add(show_click_away, this);
  return ok_status();
}

gboolean PanelWindow::show_click_away(gpointer self) {
  auto* panel = static_cast<PanelWindow*>(self);
  panel->click_away_pending_ = 0;
  if (gtk_widget_get_visible(GTK_WIDGET(panel->window_))) panel->click_away_->show(gtk_layer_get_monitor(panel->window_));
  return G_SOURCE_REMOVE;
}

Status PanelWindow::hide() {
  if (click_away_pending_ != 0) {
    g_source_remove(click_away_pending_);
    click_away_pending_ = 0;
  }
  if (click_away_) click_away_->hide();
  gtk_widget_hide(GTK_WIDGET(window_));
  return ok_status();
}

Status PanelWindow::unminimize() {
  gtk_window_deiconify(window_);
  return ok_status();
}

Status PanelWindow::focus() {
  // The window manager gives the focus only to a request at least as new as
  // the user's last action elsewhere. The click or key press that asked for
  // the panel carries such a time; a request from a second launch has none,
  // so the server's current time stands in.
  guint32 time = gtk_get_current_event_time();
  if (time == GDK_CURRENT_TIME) time = x11_server_time(gtk_widget_get_window(GTK_WIDGET(window_)));
  GtkApplication* app = gtk_window_get_application(window_);
  if (!layer_surface_ && app != nullptr) leave_gnome_overview(g_application_get_dbus_connection(G_APPLICATION(app)));
  gtk_window_present_with_time(window_, time);
  return ok_status();
}

Status PanelWindow::move_to(shell::PixelPoint top_left) {
  if (layer_surface_) {
    move_layer_surface(top_left);
    return ok_status();
  }
  const double s = scale();
  // The north-west gravity makes the point the outer (frame) corner.
  gtk_window_set_gravity(window_, GDK_GRAVITY_NORTH_WEST);
  gtk_window_move(window_, static_cast<int>(std::lround(top_left.x / s)),
                  static_cast<int>(std::lround(top_left.y / s)));
  return ok_status();
}

void PanelWindow::move_layer_surface(shell::PixelPoint top_left) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  const double s = scale();
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(std::floor(top_left.x / s)),
                                                         static_cast<int>(std::floor(top_left.y / s)));
  const auto info = info_of(monitor);
  const auto size = outer_size();
  if (!info || !size) return;
  const LayerPlacement place = layer_placement(top_left, *size, info->bounds, info->scale);
  const bool top = place.edge == LayerEdge::top;
  gtk_layer_set_monitor(window_, monitor);
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_TOP, top);
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_BOTTOM, !top);
  gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_TOP, top ? place.edge_margin : 0);
  gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_BOTTOM, top ? 0 : place.edge_margin);
  gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_LEFT, place.left_margin);
}

std::optional<shell::PixelSize> PanelWindow::outer_size() {
  const int s = scale();
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    if (frame.width > 0 && frame.height > 0) return shell::PixelSize{frame.width * s, frame.height * s};
  }
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  if (width <= 0 || height <= 0) return std::nullopt;
  return shell::PixelSize{std::max(width, shell::kPanelWidth) * s, std::max(height, shell::kPanelHeight) * s};
}

std::optional<shell::MonitorInfo> PanelWindow::monitor_for(const shell::PixelRect& area) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  const double s = scale();
  const int centre_x = static_cast<int>(std::floor((area.x + area.width / 2.0) / s));
  const int centre_y = static_cast<int>(std::floor((area.y + area.height / 2.0) / s));
  return info_of(gdk_display_get_monitor_at_point(display, centre_x, centre_y));
}

std::optional<shell::MonitorInfo> PanelWindow::primary_monitor() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  return info_of(monitor);
}

std::optional<shell::PixelPoint> PanelWindow::pointer_position() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // A Wayland client is never told where the pointer is outside its windows.
  if (!is_x11_display(display)) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const int s = scale();
  return shell::PixelPoint{x * s, y * s};
}

std::optional<shell::MonitorInfo> PanelWindow::info_of(GdkMonitor* monitor) {
  if (monitor == nullptr) return std::nullopt;
  const int monitor_scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle bounds{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &work);
  auto physical = [monitor_scale](const GdkRectangle& r) {
    return shell::PixelRect{r.x * monitor_scale, r.y * monitor_scale, r.width * monitor_scale, r.height * monitor_scale};
  };
  return shell::MonitorInfo{physical(bounds), physical(work), monitor_scale};
}

gboolean PanelWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<PanelWindow*>(self)->events_.on_window_event(shell::WindowEvent{shell::kPanelWindowLabel, shell::WindowEventKind::focus_gained});
  return FALSE;
}

gboolean PanelWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<PanelWindow*>(self)->events_.on_window_event(shell::WindowEvent{shell::kPanelWindowLabel, shell::WindowEventKind::focus_lost});
  return FALSE;
}

gboolean PanelWindow::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* panel = static_cast<PanelWindow*>(self);
  if (!panel->tooltips_held_) return FALSE;
  // The first report may come from the map itself; a second one elsewhere
  // is the user's hand.
  const std::pair<double, double> at{event->x_root, event->y_root};
  if (!panel->held_at_) {
    panel->held_at_ = at;
  } else if (*panel->held_at_ != at) {
    panel->tooltips_held_ = false;
  }
  return FALSE;
}

gboolean PanelWindow::on_query_tooltip(GtkWidget* widget, gint, gint, gboolean keyboard_mode, GtkTooltip*,
                                       gpointer self) {
  if (!static_cast<PanelWindow*>(self)->tooltips_held_ || keyboard_mode) return FALSE;
  // Stops the web view's own handler, which would show the tooltip.
  g_signal_stop_emission_by_name(widget, "query-tooltip");
  return FALSE;
}

gboolean PanelWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The panel is never closed, only hidden; the page must survive.
  (void)static_cast<PanelWindow*>(self)->hide();
  return TRUE;
}

}  // namespace kelpa::gtk
