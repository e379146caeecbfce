#pragma once
// The shell services of kelpa-invoke: there is no panel, no hot-key service
// and no clipboard, but the font list works.

#include "commands/shell_services.hpp"

namespace kelpa::commands {

class HeadlessShell : public ShellServices {
 public:
  Status toggle_main_window() override;
  Status hide_main_window() override;
  void set_panel_auto_hide(bool enabled) override;
  Result<std::string> sync_global_shortcut(const std::string& shortcut) override;
  Result<std::vector<std::string>> list_system_fonts() override;
  Result<ClipboardImage> clipboard_image() override;
};

}  // namespace kelpa::commands
