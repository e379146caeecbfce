#pragma once
// The panel's life: revealed under the tray icon, hidden on request or when
// it loses the focus, and the page told each time it is shown.


#include <chrono>
#include <functional>
#include <optional>

#include "shell/platform.hpp"

namespace kelpa::shell {

class Panel {
 public:
  explicit Panel(Platform& platform) : platform_(platform) {}

  // Places the panel, shows and focuses it, and sends "kelpa://panel-opened".
  // Every failure inside is ignored and the remaining steps still run.
  //
  // The place: around `click` when the tray gave a known point (remembered
  // for later), else under the tray icon's rectangle, else around the last
  // point the tray gave, else the top-right corner of the primary monitor's
  // work area.
  void reveal(std::optional<PixelPoint> click = std::nullopt);

  // The toggle rule for the tray click and the global shortcut: hide when
  // visible, otherwise reveal. A missing panel or a failed hide is ignored.
  void toggle(std::optional<PixelPoint> click = std::nullopt);

  // A StatusNotifierItem host's Activate: the toggle rule at `click`. On
  // hosts whose click takes the focus, the panel has just hidden itself by
  // auto-hide when the Activate arrives; it then stays hidden, as the user
  // clicked to hide it.
  void activate_from_tray(PixelPoint click);

  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void set_clock(Clock clock) { now_ = std::move(clock); }

  // The commands "toggle_main_window" and "hide_main_window": the same rules,
  // answering a missing panel or a failed hide.
  Status toggle_command();
  Status hide_command();

  // Whether the panel is on screen; false when it cannot say or is missing.
  bool is_shown();

  // Whether the user can see kelpa's tray icon; none before it is built.
  TrayIconState tray_icon_state() {
    TrayHost* tray = platform_.tray();
    return tray == nullptr ? TrayIconState::pending : tray->icon_state();
  }

  // PanelAutoHide: whether losing the focus hides the panel.
  void set_auto_hide(bool enabled) { auto_hide_ = enabled; }
  bool auto_hide() const { return auto_hide_; }

  // Hides the panel when it loses the focus while auto-hide is on.
  void on_window_event(const WindowEvent& event);

 private:
  void place(WindowHost& window, std::optional<PixelPoint> click);

  Platform& platform_;
  bool auto_hide_ = true;
  std::optional<PixelPoint> last_click_;
  Clock now_ = [] { return std::chrono::steady_clock::now(); };
  std::optional<std::chrono::steady_clock::time_point> auto_hidden_at_;
};

}  // namespace kelpa::shell
