#pragma once
// An in-memory platform for tests: records every call in order, lets a test
// decide what the queries answer and which operations fail, and fires tray
// clicks, menu choices and focus changes at the shell's handlers.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/platform.hpp"

namespace kelpa::testing {

class FakePlatform;

class FakeWindow final : public shell::WindowHost {
 public:
  explicit FakeWindow(FakePlatform& platform) : platform_(platform) {}

  Result<bool> is_visible() override;
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status focus() override;
  Status move_to(shell::PixelPoint top_left) override;
  std::optional<shell::PixelSize> outer_size() override;
  std::optional<shell::MonitorInfo> monitor_for(const shell::PixelRect& area) override;
  // The same `monitor` as monitor_for answers.
  std::optional<shell::MonitorInfo> primary_monitor() override { return monitor; }
  std::optional<shell::PixelPoint> pointer_position() override { return pointer; }

  bool visible = false;
  std::optional<shell::PixelPoint> position;
  std::optional<shell::PixelSize> size = shell::PixelSize{shell::kPanelWidth, shell::kPanelHeight};
  std::optional<shell::MonitorInfo> monitor = shell::MonitorInfo{{0, 0, 1280, 800}, {0, 30, 1280, 770}, 1};
  // Where the pointer is; unknown, as on Wayland, unless a test says.
  std::optional<shell::PixelPoint> pointer;
  // The area of the last monitor query.
  std::optional<shell::PixelRect> monitor_asked_for;

 private:
  FakePlatform& platform_;
};

class FakeTray final : public shell::TrayHost {
 public:
  explicit FakeTray(FakePlatform& platform) : platform_(platform) {}
  std::optional<shell::PixelRect> icon_rect() override;

  std::optional<shell::PixelRect> rect = shell::PixelRect{900, 0, 24, 30};

 private:
  FakePlatform& platform_;
};

class FakePlatform final : public shell::Platform, private shell::PageEventSink {
 public:
  FakePlatform() : window(*this), tray_icon(*this) {}

  shell::WindowHost* panel_window() override { return has_window ? &window : nullptr; }
  shell::TrayHost* tray() override { return has_tray ? &tray_icon : nullptr; }
  shell::PageEventSink& page_events() override { return *this; }
  void quit(int exit_status) override;
  // Answers `clipboard_image` at once, or keeps `done` in
  // held_clipboard_reads while hold_clipboard is set.
  void read_clipboard_image(shell::ClipboardImageDone done) override;

  // Records a call, and answers the failure the test asked for, if any.
  Status record(const std::string& call);

  // Operations named here ("show", "hide", "focus", "move", "is_visible",
  // "unminimize", "emit") fail with "fake <name> failed".
  std::set<std::string> failing;

  // Every call in order: "is_visible", "show", "move 706,40",
  // "emit kelpa://panel-opened null", "quit 0", ...
  std::vector<std::string> calls;
  std::vector<std::string> events_sent;
  std::optional<int> quit_status;

  FakeWindow window;
  FakeTray tray_icon;
  bool has_window = true;
  bool has_tray = true;
  std::optional<shell::ClipboardImage> clipboard_image;
  bool hold_clipboard = false;
  std::vector<shell::ClipboardImageDone> held_clipboard_reads;

  // Firing platform events at the shell.
  shell::ShellEvents* shell = nullptr;
  void click_tray(shell::MouseButton button, shell::ButtonState state, shell::PointerKind kind = shell::PointerKind::click);
  void left_click_tray();  // press, then release
  void choose_tray_menu_item(std::string_view item_id);
  void activate_tray(shell::PixelPoint point);  // a StatusNotifierItem host's Activate
  void focus_changed(bool focused, std::string_view window_label = shell::kPanelWindowLabel);

  // The calls since the last take, and forget them.
  std::vector<std::string> take_calls();

 private:
  Status emit(std::string_view event, std::string_view payload_json) override;
};

}  // namespace kelpa::testing
