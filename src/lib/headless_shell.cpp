/*
 * Answers shell requests where there is no panel: toggling, hiding, syncing the shortcut and
 * listing fonts each return a failure with a message, while the auto-hide setting is silently
 * ignored.
 */
#include "lib/headless_shell.hpp"

namespace kelpa {

Status HeadlessShell::toggle_main_window() { return fail(kNoMainPanel); }

Status HeadlessShell::hide_main_window() { return fail(kNoMainPanel); }

void HeadlessShell::set_panel_auto_hide(bool) {}

Result<std::string> HeadlessShell::sync_global_shortcut(const std::string&) {
  return fail("kelpa-invoke has no global shortcut service; the running kelpa app registers shortcuts.");
}

Result<std::vector<std::string>> HeadlessShell::list_system_fonts() {
  return fail("The command \"list_system_fonts\" is not available yet in this build of kelpa.");
}

}  // namespace kelpa
