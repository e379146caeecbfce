/*
 * Covers a monitor with a transparent layer surface that turns one button press into a call of
 * `clicked_`. The constructor sets the window up without showing it and stores the catcher on the
 * panel under kCatcherKey, where of() looks it up. show() chooses the monitor before the surface
 * appears, and a press runs on_button, which hides it again. The panel must outlive the catcher,
 * because the destructor clears that key on it.
 */
#include "gtk/wayland/click_away_catcher.hpp"

#include <gtk-layer-shell.h>

#include <utility>

namespace kelpa::gtk {
namespace {

constexpr const char* kCatcherKey = "kelpa-click-away";

}  // namespace

ClickAwayCatcher::ClickAwayCatcher(GtkWindow* panel, std::function<void()> clicked)
    : panel_(panel), window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), clicked_(std::move(clicked)) {
  // A reference of our own keeps `window_` valid after gtk_widget_destroy, until the destructor's
  // final unref.
  g_object_ref_sink(window_);
  g_object_set_data(G_OBJECT(panel_), kCatcherKey, this);
  gtk_window_set_title(window_, "kelpa");
  gtk_window_set_decorated(window_, FALSE);
  GtkWidget* widget = GTK_WIDGET(window_);
  // Invisible: an alpha visual, and nothing but transparency painted.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
    gtk_widget_set_visual(widget, visual);
  }
  gtk_widget_set_app_paintable(widget, TRUE);
  // Has to come before the window is realized, since a surface's role is fixed once it is mapped.
  gtk_layer_init_for_window(window_);
  gtk_layer_set_namespace(window_, "kelpa-click-away");
  // Under the panel (overlay), over the windows.
  gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_TOP);
  // Zero keeps it off the bars, whose clicks stay theirs.
  gtk_layer_set_exclusive_zone(window_, 0);
  gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  for (auto edge : {GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM, GTK_LAYER_SHELL_EDGE_LEFT,
                    GTK_LAYER_SHELL_EDGE_RIGHT}) {
    gtk_layer_set_anchor(window_, edge, TRUE);
  }
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(widget, "draw", G_CALLBACK(on_draw), this);
}

ClickAwayCatcher::~ClickAwayCatcher() {
  g_object_set_data(G_OBJECT(panel_), kCatcherKey, nullptr);
  // The handlers carry `this`, so they go before the window is torn down.
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

void ClickAwayCatcher::show(GdkMonitor* monitor) {
  gtk_layer_set_monitor(window_, monitor);
  gtk_widget_show(GTK_WIDGET(window_));
}

void ClickAwayCatcher::hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

ClickAwayCatcher* ClickAwayCatcher::of(GtkWindow* panel) {
  return panel != nullptr ? static_cast<ClickAwayCatcher*>(g_object_get_data(G_OBJECT(panel), kCatcherKey)) : nullptr;
}

gboolean ClickAwayCatcher::on_button(GtkWidget*, GdkEventButton*, gpointer self) {
  auto* catcher = static_cast<ClickAwayCatcher*>(self);
  // Hidden first, so the surface no longer covers the windows when the callback runs.
  catcher->hide();
  if (catcher->clicked_) catcher->clicked_();
  return TRUE;
}

gboolean ClickAwayCatcher::on_draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  // SOURCE replaces the pixels with alpha 0; the default OVER would blend nothing in and leave
  // whatever was there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace kelpa::gtk
