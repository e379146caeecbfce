#pragma once
// What the tray icon, its menu and the panel window report, turned into the
// shell's actions.

#include "shell/panel.hpp"
#include "shell/platform.hpp"

namespace kelpa::shell {

// Only the left button coming up toggles the panel: pressing and holding
// does nothing yet, and the right button belongs to the menu.
bool tray_event_toggles_panel(const TrayPointerEvent& event);

class ShellEventHandler final : public ShellEvents {
 public:
  ShellEventHandler(Platform& platform, Panel& panel) : platform_(platform), panel_(panel) {}

  void on_tray_pointer(const TrayPointerEvent& event) override;
  void on_tray_menu_item(std::string_view item_id) override;
  void on_tray_activate(PixelPoint point) override;
  void on_window_event(const WindowEvent& event) override;

 private:
  Platform& platform_;
  Panel& panel_;
  // Whether the panel was shown when the left button went down on the icon.
  // On desktops where pressing on the tray takes the focus, the press itself
  // hides the panel by auto-hide; the release must then not bring it back.
  bool shown_at_press_ = false;
};

}  // namespace kelpa::shell
