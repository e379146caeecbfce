#pragma once
// The shell services of the desktop app: the panel commands go to the Panel;
// the global shortcut, the font list and the clipboard go to the services
// plugged in at start, and answer a clear message while none is.

#include <functional>

#include "commands/shell_services.hpp"
#include "shell/panel.hpp"
#include "shell/shortcut/global_shortcut.hpp"

namespace kelpa::shell {

class DesktopShell final : public commands::ShellServices {
 public:
  using FontSource = std::function<Result<std::vector<std::string>>()>;
  using NoteWatcher = std::function<void(const std::string& file_path)>;
  // Called on the worker thread (a ClipboardRelay's read, in the app).
  using ClipboardSource = std::function<Result<commands::ClipboardImage>()>;

  explicit DesktopShell(Panel& panel) : panel_(panel) {}

  // Null unplugs it; it must outlive its use here.
  void set_global_shortcut(GlobalShortcut* shortcut) { shortcut_ = shortcut; }
  void set_font_source(FontSource source) { font_source_ = std::move(source); }
  void set_note_watcher(NoteWatcher watcher) { note_watcher_ = std::move(watcher); }
  // Plug in before any command runs: the worker reads it unguarded.
  void set_clipboard_source(ClipboardSource source) { clipboard_source_ = std::move(source); }

  Status toggle_main_window() override { return panel_.toggle_command(); }
  Status hide_main_window() override { return panel_.hide_command(); }
  void set_panel_auto_hide(bool enabled) override { panel_.set_auto_hide(enabled); }
  Result<std::string> sync_global_shortcut(const std::string& shortcut) override;
  Result<std::vector<std::string>> list_system_fonts() override;
  Result<std::string> watch_note(const std::string& file_path) override;
  Result<commands::ClipboardImage> clipboard_image() override;
  Result<std::string> tray_icon_state() override;

 private:
  Panel& panel_;
  GlobalShortcut* shortcut_ = nullptr;
  FontSource font_source_;
  NoteWatcher note_watcher_;
  ClipboardSource clipboard_source_;
};

}  // namespace kelpa::shell
