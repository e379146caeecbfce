#pragma once
// What the command table needs from the running shell: the panel, the global
// shortcut and the font list. The desktop app gives the real ones;
// kelpa-invoke gives a headless set.

#include <string>
#include <vector>

#include "base/result.hpp"
#include "notes/note_version.hpp"

namespace kelpa::commands {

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
};

// The event the page receives when the watched note changed on disk.
inline constexpr const char* kNoteChangedEvent = "kelpa://note-changed";

// The message of the panel commands when there is no panel window.
inline constexpr const char* kNoMainPanel = "kelpa could not find the main panel.";

}  // namespace kelpa::commands
