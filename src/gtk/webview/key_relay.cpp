#include "gtk/webview/key_relay.hpp"

namespace kelpa::gtk {

namespace {
constexpr std::size_t kRemembered = 64;
}

KeyRelay::KeyRelay(GtkWidget* view) : view_(view) {
  for (const char* signal : {"key-press-event", "key-release-event"}) {
    g_signal_connect(view_, signal, G_CALLBACK(on_key_before_view), this);
    g_signal_connect_after(view_, signal, G_CALLBACK(on_key_passed_on), this);
  }
}

KeyRelay::~KeyRelay() { g_signal_handlers_disconnect_by_data(view_, this); }

KeyRelay::Sighting& KeyRelay::sighting_of(const GdkEventKey& event) {
  for (Sighting& seen : seen_) {
    if (seen.type == event.type && seen.time == event.time && seen.keycode == event.hardware_keycode &&
        seen.keyval == event.keyval && seen.state == event.state) {
      return seen;
    }
  }
  if (seen_.size() == kRemembered) seen_.pop_front();
  seen_.push_back(Sighting{event.type, event.time, event.hardware_keycode, event.keyval, event.state, 0});
  return seen_.back();
}

gboolean KeyRelay::on_key_before_view(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* relay = static_cast<KeyRelay*>(self);
  if (!relay->resending_) ++relay->sighting_of(*event).count;
  return FALSE;
}

// Runs only when the view did not send the event to the page.
gboolean KeyRelay::on_key_passed_on(GtkWidget* view, GdkEventKey* event, gpointer self) {
  auto* relay = static_cast<KeyRelay*>(self);
  Sighting& seen = relay->sighting_of(*event);
  // A second sighting is the page's own hand-back, as WebKit means it.
  if (relay->resending_ || seen.count != 1) return FALSE;
  // Its hand-back, if the page leaves it too, is then the second sighting.
  seen.count = 2;
  GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  relay->resending_ = true;
  gtk_widget_event(view, copy);
  relay->resending_ = false;
  gdk_event_free(copy);
  return TRUE;
}

}  // namespace kelpa::gtk
