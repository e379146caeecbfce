#pragma once
// The desktop facilities the shell drives: the panel window, the tray icon,
// events to the page and the end of the application. The GTK app implements
// them for X11; tests use FakePlatform. Everything here is called on the UI
// thread.
//
// Coordinates are physical (device) pixels with the origin at the top-left of
// the whole screen; an implementation converts from its own units.

#include <functional>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "commands/shell_services.hpp"

namespace kelpa::shell {

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The panel's size in logical pixels.
inline constexpr int kPanelWidth = 412;
inline constexpr int kPanelHeight = 560;

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct MonitorInfo {
  PixelRect bounds;     // the whole screen of the monitor
  PixelRect work_area;  // what panels and docks leave free
  int scale = 1;        // physical pixels per logical pixel
};

// The panel window. Every operation may fail; the caller decides whether the
// failure matters.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual Result<bool> is_visible() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  virtual Status focus() = 0;
  // Moves the window's outer top-left corner.
  virtual Status move_to(PixelPoint top_left) = 0;
  virtual std::optional<PixelSize> outer_size() = 0;
  // The monitor that holds most of `area` (the nearest one when none does).
  virtual std::optional<MonitorInfo> monitor_for(const PixelRect& area) = 0;
  // The monitor the desktop calls primary (the first one when none is).
  virtual std::optional<MonitorInfo> primary_monitor() = 0;
};

// Whether the user can see kelpa's icon: not yet known (the desktop has not
// answered), drawn by a tray, or drawn by nothing (no tray on this desktop).
enum class TrayIconState { pending, shown, none };

class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // The icon's rectangle on screen, when the tray has placed it.
  virtual std::optional<PixelRect> icon_rect() = 0;
  virtual TrayIconState icon_state() { return TrayIconState::shown; }
};

// Events from the native side to the page.
class PageEventSink {
 public:
  virtual ~PageEventSink() = default;
  virtual Status emit(std::string_view event, std::string_view payload_json) = 0;
};

using commands::ClipboardImage;
using ClipboardImageDone = std::function<void(std::optional<ClipboardImage>)>;

class Platform {
 public:
  virtual ~Platform() = default;
  // The panel window; null when it does not exist.
  virtual WindowHost* panel_window() = 0;
  // The tray icon; null before it is built.
  virtual TrayHost* tray() = 0;
  virtual PageEventSink& page_events() = 0;
  // Ends the event loop; the process then exits with `exit_status`.
  virtual void quit(int exit_status) = 0;
  // Hands `done` the best image the system clipboard offers (see
  // best_clipboard_image_type), or nothing; maybe later, on the UI thread.
  virtual void read_clipboard_image(ClipboardImageDone done) = 0;
};

// What the platform reports back to the shell.

enum class PointerKind { click, double_click, enter, move, leave };
enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

struct TrayPointerEvent {
  PointerKind kind = PointerKind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::released;
};

enum class WindowEventKind { focus_gained, focus_lost, other };

struct WindowEvent {
  std::string_view window_label;
  WindowEventKind kind = WindowEventKind::other;
};

// The shell's handlers for what the platform reports; the platform calls them
// on the UI thread, one event at a time.
class ShellEvents {
 public:
  virtual ~ShellEvents() = default;
  virtual void on_tray_pointer(const TrayPointerEvent& event) = 0;
  virtual void on_tray_menu_item(std::string_view item_id) = 0;
  // A StatusNotifierItem host was clicked (its Activate): the point it gave,
  // which may be (0, 0) or off screen when it knows none.
  virtual void on_tray_activate(PixelPoint point) = 0;
  virtual void on_window_event(const WindowEvent& event) = 0;
};

inline constexpr std::string_view kPanelWindowLabel = "panel";
inline constexpr std::string_view kQuitMenuItemId = "quit";
inline constexpr std::string_view kShowMenuItemId = "show";

}  // namespace kelpa::shell
