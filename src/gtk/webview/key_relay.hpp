#pragma once
// Keeps the page's keys from being lost on their way through WebKit.
//
// WebKit sends each key event to the page and, when the page leaves it
// unhandled, hands a copy back to GTK for the window's own bindings, first
// marking the view to let its next key event through to them. GTK drops a
// key press meant for a window that is off screen, so a press handed back
// after the panel hid (the page was still busy with it as the panel went:
// the shortcut's own Ctrl and Shift presses are the usual ones) never
// spends that mark. The next key the user typed after showing the panel
// again then went to GTK's bindings instead of the page: the first Escape
// or letter was lost.
//
// The view passes on to GTK only the events handed back, so an event it
// passes on the first time it is seen is one the stale mark kept from the
// page; the relay sends it to the view again, the mark now spent.

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>

namespace kelpa::gtk {

class KeyRelay {
 public:
  explicit KeyRelay(GtkWidget* view);
  ~KeyRelay();
  KeyRelay(const KeyRelay&) = delete;
  KeyRelay& operator=(const KeyRelay&) = delete;

 private:
  struct Sighting {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    guint keyval;
    guint state;
    int count;
  };
  Sighting& sighting_of(const GdkEventKey& event);

  static gboolean on_key_before_view(GtkWidget* view, GdkEventKey* event, gpointer self);
  static gboolean on_key_passed_on(GtkWidget* view, GdkEventKey* event, gpointer self);

  GtkWidget* view_;
  // The latest key events the view was given, with how often; a handed-back
  // copy arrives within moments of its original.
  std::deque<Sighting> seen_;
  bool resending_ = false;
};

}  // namespace kelpa::gtk
