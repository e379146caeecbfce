#include "shell/panel.hpp"

#include <utility>

#include "shell/placement.hpp"
#include "commands/page_contract.hpp"
#include "commands/shell_services.hpp"

namespace kelpa::shell {

namespace {

bool place_under_icon(WindowHost& window, const PixelRect& icon) {
  const auto monitor = window.monitor_for(icon);
  const auto size = window.outer_size();
  if (!monitor || !size) return false;
  (void)window.move_to(panel_position(icon, monitor->bounds, *size));
  return true;
}

bool place_around_point(WindowHost& window, PixelPoint point) {
  const auto monitor = window.monitor_for(PixelRect{point.x, point.y, 1, 1});
  if (!monitor) return false;
  return place_under_icon(window, icon_rect_around_point(point, monitor->scale));
}

// Whether a click's point names a place on screen, judged when the click
// arrives: the pointer's position then is what tells a real click at the
// screen's corner from a point inside the icon.
bool click_names_a_place(WindowHost& window, PixelPoint point) {
  const auto monitor = window.monitor_for(PixelRect{point.x, point.y, 1, 1});
  return monitor && point_is_known(point, monitor->bounds, monitor->scale, window.pointer_position());
}

}  // namespace

void Panel::place(WindowHost& window, std::optional<PixelPoint> click) {
  if (click && click_names_a_place(window, *click) && place_around_point(window, *click)) {
    last_click_ = click;
    return;
  }
  if (TrayHost* tray = platform_.tray()) {
    if (const auto icon = tray->icon_rect()) {
      place_under_icon(window, *icon);
      return;
    }
  }
  // The last click was believed when it came; the pointer has moved on since.
  if (last_click_ && place_around_point(window, *last_click_)) return;
  const auto primary = window.primary_monitor();
  const auto size = window.outer_size();
  if (!primary || !size) return;
  (void)window.move_to(panel_corner_position(primary->work_area, *size));
}

void Panel::reveal(std::optional<PixelPoint> click) {
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return;
  place(*window, click);
  (void)window->unminimize();
  (void)window->show();
  (void)window->focus();
  (void)platform_.page_events().emit(commands::kPanelOpenedEvent, "null");
}

void Panel::toggle(std::optional<PixelPoint> click) {
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return;
  const auto visible = window->is_visible();
  if (visible.ok() && visible.value()) {
    (void)window->hide();
    return;
  }
  reveal(click);
}

Status Panel::toggle_command() {
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return fail(commands::kNoMainPanel);
  const auto visible = window->is_visible();
  // When the window cannot say, showing it is the safer guess: the user asked
  // to see something.
  if (visible.ok() && visible.value()) return window->hide();
  reveal();
  return ok_status();
}


Status Panel::hide_command() {
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return fail(commands::kNoMainPanel);
  return window->hide();
}

bool Panel::is_shown() {
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return false;
  const auto visible = window->is_visible();
  return visible.ok() && visible.value();
}

void Panel::on_window_event(const WindowEvent& event) {
  if (event.window_label != kPanelWindowLabel || event.kind != WindowEventKind::focus_lost) return;
  if (!auto_hide()) return;
  WindowHost* window = platform_.panel_window();
  if (window == nullptr) return;
  const auto visible = window->is_visible();
  if (visible.ok() && visible.value()) auto_hidden_at_ = now_();
  (void)window->hide();
}

void Panel::activate_from_tray(PixelPoint click) {
  // Long enough for a host to send Activate after the press that took the
  // focus; short enough that a deliberate second click still shows.
  constexpr auto kSameClick = std::chrono::milliseconds(400);
  const auto hidden_at = std::exchange(auto_hidden_at_, std::nullopt);
  if (hidden_at && !is_shown() && now_() - *hidden_at < kSameClick) return;
  toggle(click);
}

}  // namespace kelpa::shell
