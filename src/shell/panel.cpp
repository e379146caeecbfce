#include "shell/panel.hpp"

#include "shell/placement.hpp"
#include "commands/shell_services.hpp"

namespace kelpa::shell {

namespace {

void place_under_tray_icon(Platform& platform, WindowHost& window) {
  TrayHost* tray = platform.tray();
  if (tray == nullptr) return;
  const auto icon = tray->icon_rect();
  if (!icon) return;
  const auto monitor = window.monitor_for(*icon);
  const auto size = window.outer_size();
  if (!monitor || !size) return;
  (void)window.move_to(panel_position(*icon, monitor->bounds, *size));
}

}  // namespace

void Panel::reveal() {
  WindowHost* window = platform_.main_window();
  if (window == nullptr) return;
  place_under_tray_icon(platform_, *window);
  (void)window->unminimize();
  (void)window->show();
  (void)window->focus();
  (void)platform_.page_events().emit(kPanelOpenedEvent, "null");
}

Status Panel::toggle_command() {
  WindowHost* window = platform_.main_window();
  if (window == nullptr) return fail(commands::kNoMainPanel);
  const auto visible = window->is_visible();
  // When the window cannot say, showing it is the safer guess: the user asked
  // to see something.
  if (visible.ok() && visible.value()) return window->hide();
  reveal();
  return ok_status();
}

void Panel::toggle() { (void)toggle_command(); }

Status Panel::hide_command() {
  WindowHost* window = platform_.main_window();
  if (window == nullptr) return fail(commands::kNoMainPanel);
  return window->hide();
}

bool Panel::is_shown() {
  WindowHost* window = platform_.main_window();
  if (window == nullptr) return false;
  const auto visible = window->is_visible();
  return visible.ok() && visible.value();
}

void Panel::on_window_event(const WindowEvent& event) {
  if (event.window_label != kMainWindowLabel || event.kind != WindowEventKind::focus_lost) return;
  if (!auto_hide()) return;
  if (WindowHost* window = platform_.main_window()) (void)window->hide();
}

}  // namespace kelpa::shell
