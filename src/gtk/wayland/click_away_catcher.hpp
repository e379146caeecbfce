#pragma once
// A click anywhere off the panel hides it, on a layer-shell compositor too.
// On X11 the panel hides when it loses the focus to the window clicked; sway
// 1.7 never takes the keyboard back from a layer surface that has it on
// demand, so a click on another window leaves the panel up. While the panel
// shows, a transparent layer surface covers the rest of its monitor, below
// the panel and clear of the bars (so the tray icon still gets its click),
// and hears that click instead; the click only closes the panel, as a click
// off an open menu does.

#include <gtk/gtk.h>

#include <functional>

namespace kelpa::gtk {

class ClickAwayCatcher {
 public:
  // Serves `panel`, which finds it again with of().
  ClickAwayCatcher(GtkWindow* panel, std::function<void()> clicked);
  ~ClickAwayCatcher();
  ClickAwayCatcher(const ClickAwayCatcher&) = delete;
  ClickAwayCatcher& operator=(const ClickAwayCatcher&) = delete;

  // Covers `monitor` (the default one when null).
  void show(GdkMonitor* monitor);
  void hide();

  // The catcher serving `panel`, if any.
  static ClickAwayCatcher* of(GtkWindow* panel);

 private:
  static gboolean on_button(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer);

  GtkWindow* panel_;
  GtkWindow* window_;
  std::function<void()> clicked_;
};

}  // namespace kelpa::gtk
