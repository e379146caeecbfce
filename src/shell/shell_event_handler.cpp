#include "shell/shell_event_handler.hpp"

#include <utility>

namespace kelpa::shell {

bool tray_event_toggles_panel(const TrayPointerEvent& event) {
  return event.kind == PointerKind::click && event.button == MouseButton::left &&
         event.state == ButtonState::released;
}

void ShellEventHandler::on_tray_pointer(const TrayPointerEvent& event) {
  const bool left_press = event.kind == PointerKind::click && event.button == MouseButton::left &&
                          event.state == ButtonState::pressed;
  if (left_press) {
    shown_at_press_ = panel_.is_shown();
    return;
  }
  if (!tray_event_toggles_panel(event)) return;
  const bool hidden_since_press = std::exchange(shown_at_press_, false) && !panel_.is_shown();
  if (hidden_since_press) return;
  panel_.toggle();
}

void ShellEventHandler::on_tray_menu_item(std::string_view item_id) {
  if (item_id == kQuitMenuItemId) platform_.quit(0);
  // Hosts that open the menu on a left click (GNOME's extension among them)
  // reach the panel through this item; it shows and never hides.
  if (item_id == kShowMenuItemId) panel_.reveal();
}

void ShellEventHandler::on_tray_activate(PixelPoint point) { panel_.activate_from_tray(point); }

void ShellEventHandler::on_window_event(const WindowEvent& event) { panel_.on_window_event(event); }

}  // namespace kelpa::shell
