#pragma once
// What the command table needs from the running shell: the panel, the global
// shortcut, the font list and the clipboard. The desktop app gives the real
// ones; kelpa-invoke gives a headless set.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "notes/note_version.hpp"

namespace kelpa::commands {

// The clipboard messages.
inline constexpr const char* kNoClipboard = "kelpa can't read the clipboard without its window.";
inline constexpr const char* kNoClipboardImage = "There is no image on the clipboard to paste.";

// An image as the clipboard offers it: the bytes of one target, untouched,
// and that target's MIME type.
struct ClipboardImage {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  virtual Status toggle_main_window() = 0;
  virtual Status hide_main_window() = 0;
  virtual void set_panel_auto_hide(bool enabled) = 0;
  virtual Result<std::string> sync_global_shortcut(const std::string& shortcut) = 0;
  virtual Result<std::vector<std::string>> list_system_fonts() = 0;
  // The note's current version; the desktop app also watches the file from
  // now on and tells the page when another program changes it (one note at
  // a time: the one on screen). Without a desktop nothing is watched.
  virtual Result<std::string> watch_note(const std::string& file_path) { return notes::note_version_of(file_path); }
  // The image on the system clipboard. Unlike the rest, this is called on
  // the worker thread, by a file-system row: the desktop app fetches the
  // image on the main loop and waits for it, a bounded time.
  virtual Result<ClipboardImage> clipboard_image() { return fail(kNoClipboard); }
  // Whether a tray shows kelpa's icon: "shown", "none", or "pending" while
  // the desktop has not answered yet. Without a desktop there is none.
  virtual Result<std::string> tray_icon_state() { return std::string("none"); }
};

// The message of the panel commands when there is no panel window.
inline constexpr const char* kNoMainPanel = "kelpa could not find the main panel.";

}  // namespace kelpa::commands
