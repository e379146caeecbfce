/*
 * Switches a layer-shell panel between its normal state, on the overlay layer with the keyboard on
 * demand, and a stepped-back one, on the bottom layer without it. A dialog is bracketed by
 * step_back_for_dialog and come_forward_after_dialog, which also hide and restore the panel's
 * click-away catcher.
 */
#include "gtk/wayland/layer_keyboard.hpp"

#include <gtk-layer-shell.h>

#include "gtk/wayland/click_away_catcher.hpp"

namespace kelpa::gtk {

void hold_keyboard(GtkWindow* panel) {
  if (panel == nullptr || !gtk_layer_is_layer_window(panel)) return;
  gtk_layer_set_keyboard_mode(panel, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
}

void step_back_for_dialog(GtkWindow* panel) {
  if (panel == nullptr || !gtk_layer_is_layer_window(panel)) return;
  // The catcher would take the dialog's first click.
  if (ClickAwayCatcher* catcher = ClickAwayCatcher::of(panel)) catcher->hide();
  gtk_layer_set_keyboard_mode(panel, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  gtk_layer_set_layer(panel, GTK_LAYER_SHELL_LAYER_BOTTOM);
}

void come_forward_after_dialog(GtkWindow* panel) {
  if (panel == nullptr || !gtk_layer_is_layer_window(panel)) return;
  gtk_layer_set_layer(panel, GTK_LAYER_SHELL_LAYER_OVERLAY);
  hold_keyboard(panel);
  // A panel hidden in the meantime gets its layer and keyboard mode back, but no catcher to cover
  // the monitor.
  if (!gtk_widget_get_visible(GTK_WIDGET(panel))) return;
  if (ClickAwayCatcher* catcher = ClickAwayCatcher::of(panel)) catcher->show(gtk_layer_get_monitor(panel));
}

}  // namespace kelpa::gtk
