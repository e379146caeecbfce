#pragma once
// The panel as a layer surface while a dialog of its own is open. Shown, the
// panel lies over every window and takes the keyboard on demand; sway 1.7
// then gives the keyboard to no window, not even the dialog, and the panel
// would cover part of the dialog (its Select button, at the top right). So
// the panel steps back under the windows and lets the keyboard go while the
// dialog is open, and comes forward again after. Plain windows are left
// alone by all three calls.

#include <gtk/gtk.h>

namespace kelpa::gtk {

// How the panel holds the keyboard: on demand, which gives it the keyboard
// when it shows and when clicked.
void hold_keyboard(GtkWindow* panel);

void step_back_for_dialog(GtkWindow* panel);
void come_forward_after_dialog(GtkWindow* panel);

}  // namespace kelpa::gtk
