/*
 * Answers the shell services without a desktop window: panel, shortcut and clipboard calls return
 * a failure at once, and only the font list does real work.
 */
#include "commands/headless_shell.hpp"

#include "desktop/system_fonts.hpp"

namespace kelpa::commands {

Status HeadlessShell::toggle_main_window() { return fail(kNoMainPanel); }

Status HeadlessShell::hide_main_window() { return fail(kNoMainPanel); }

// Nothing happens here, since a void return can't carry the failure the other panel calls give.
void HeadlessShell::set_panel_auto_hide(bool) {}

Result<std::string> HeadlessShell::sync_global_shortcut(const std::string&) {
  return fail("kelpa-invoke has no global shortcut service; the running kelpa app registers shortcuts.");
}

Result<std::vector<std::string>> HeadlessShell::list_system_fonts() {
  return kelpa::desktop::list_system_fonts();
}

Result<ClipboardImage> HeadlessShell::clipboard_image() {
  return fail("kelpa-invoke has no clipboard; paste the image in the kelpa window.");
}

}  // namespace kelpa::commands
