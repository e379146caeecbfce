#include "testing/fakes/fake_platform.hpp"

#include <utility>

namespace kelpa::testing {

Status FakePlatform::record(const std::string& call) {
  // Logged before the failure check, so a refused operation still shows up in `calls`.
  calls.push_back(call);
  // The first word is the name looked up in `failing`: "move 706,40" gives "move". Without a
  // space, find returns npos and substr keeps the whole call.
  const std::string name = call.substr(0, call.find(' '));
  if (failing.count(name) != 0) return fail("fake " + name + " failed");
  return ok_status();
}

Result<bool> FakeWindow::is_visible() {
  auto status = platform_.record("is_visible");
  if (!status.ok()) return std::move(status).take_error();
  return visible;
}

Status FakeWindow::show() {
  auto status = platform_.record("show");
  if (status.ok()) visible = true;
  return status;
}

Status FakeWindow::hide() {
  auto status = platform_.record("hide");
  if (status.ok()) visible = false;
  return status;
}

Status FakeWindow::unminimize() { return platform_.record("unminimize"); }

Status FakeWindow::focus() { return platform_.record("focus"); }

Status FakeWindow::move_to(shell::PixelPoint top_left) {
  auto status = platform_.record("move " + std::to_string(top_left.x) + "," + std::to_string(top_left.y));
  if (status.ok()) position = top_left;
  return status;
}

std::optional<shell::PixelSize> FakeWindow::outer_size() { return size; }

std::optional<shell::MonitorInfo> FakeWindow::monitor_for(const shell::PixelRect& area) {
  // Queries like this one skip the log; the area is kept here instead, so a test can check what
  // was asked.
  monitor_asked_for = area;
  return monitor;
}

std::optional<shell::PixelRect> FakeTray::icon_rect() { return rect; }

Status FakePlatform::emit(std::string_view event, std::string_view payload_json) {
  auto status = record("emit " + std::string(event) + " " + std::string(payload_json));
  // Holds successful events only, while `calls` also has the failed attempts.
  if (status.ok()) events_sent.emplace_back(event);
  return status;
}

void FakePlatform::read_clipboard_image(shell::ClipboardImageDone done) {
  (void)record("read_clipboard_image");
  // The test must run the held callbacks itself, which lets it choose when the answer arrives.
  if (hold_clipboard) {
    held_clipboard_reads.push_back(std::move(done));
    return;
  }
  done(clipboard_image);
}

void FakePlatform::quit(int exit_status) {
  (void)record("quit " + std::to_string(exit_status));
  // Only noted: the test process keeps running.
  quit_status = exit_status;
}

void FakePlatform::click_tray(shell::MouseButton button, shell::ButtonState state, shell::PointerKind kind) {
  if (shell != nullptr) shell->on_tray_pointer(shell::TrayPointerEvent{kind, button, state});
}

void FakePlatform::left_click_tray() {
  click_tray(shell::MouseButton::left, shell::ButtonState::pressed);
  click_tray(shell::MouseButton::left, shell::ButtonState::released);
}

void FakePlatform::choose_tray_menu_item(std::string_view item_id) {
  if (shell != nullptr) shell->on_tray_menu_item(item_id);
}

void FakePlatform::activate_tray(shell::PixelPoint point) {
  if (shell != nullptr) shell->on_tray_activate(point);
}

void FakePlatform::focus_changed(bool focused, std::string_view window_label) {
  if (shell != nullptr) {
    shell->on_window_event(
        shell::WindowEvent{window_label, focused ? shell::WindowEventKind::focus_gained : shell::WindowEventKind::focus_lost});
  }
}

std::vector<std::string> FakePlatform::take_calls() { return std::exchange(calls, {}); }

}  // namespace kelpa::testing
