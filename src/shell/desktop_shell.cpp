/*
 * Forwards shell commands to the panel or to the services plugged in, and gives a failure or the
 * base class's answer where none is.
 */
#include "shell/desktop_shell.hpp"

namespace kelpa::shell {

Result<std::string> DesktopShell::sync_global_shortcut(const std::string& shortcut) {
  if (shortcut_ == nullptr) {
    return fail("The command \"sync_global_shortcut\" is not available yet in this build of kelpa.");
  }
  return shortcut_->sync(shortcut);
}

Result<std::string> DesktopShell::tray_icon_state() {
  switch (panel_.tray_icon_state()) {
    case TrayIconState::pending: return std::string("pending");
    case TrayIconState::shown: return std::string("shown");
    // Leaves the switch for the return below, which also ends the function for a value outside the
    // enumeration.
    case TrayIconState::none: break;
  }
  return std::string("none");
}

Result<std::vector<std::string>> DesktopShell::list_system_fonts() {
  if (!font_source_) return fail("The command \"list_system_fonts\" is not available yet in this build of kelpa.");
  return font_source_();
}

Result<std::string> DesktopShell::watch_note(const std::string& file_path) {
  auto version = commands::ShellServices::watch_note(file_path);
  // The watcher hears of the file only after the base class accepted it; the base class's result
  // is returned either way.
  if (version && note_watcher_) note_watcher_(file_path);
  return version;
}

Result<commands::ClipboardImage> DesktopShell::clipboard_image() {
  if (!clipboard_source_) return commands::ShellServices::clipboard_image();
  return clipboard_source_();
}

}  // namespace kelpa::shell
