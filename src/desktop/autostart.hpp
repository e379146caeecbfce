#pragma once
// Starting kelpa at login: one XDG autostart entry in the user's config
// folder, written when the user asks for it and removed when they don't. The
// entry on disk is the only record of the choice, so a file removed by hand
// reads as off.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::desktop {

// $XDG_CONFIG_HOME/autostart/<app id>.desktop; a relative or empty
// XDG_CONFIG_HOME is ignored, as the base-directory rules ask, in favour of
// ~/.config. Nothing when no home folder can be found.
std::optional<std::filesystem::path> autostart_entry_path(std::string_view app_id, const char* xdg_config_home,
                                                          const char* home);

// One program path as an Exec= value: quoted when it holds a character the
// desktop-entry rules reserve, with the escapes both levels of those rules
// ask for. Nothing for a path that no Exec line can carry (control
// characters).
std::optional<std::string> desktop_exec_argument(const std::string& program);

// The entry that starts `program` at login, with --background: a start at
// login keeps the panel hidden, where a launch by the user shows it.
std::string autostart_entry_text(const std::string& exec_value, std::string_view comment);

// Whether an enabled entry starts kelpa without --background, as entries
// written before that option existed do: such a login start would now show
// the panel.
bool autostart_entry_is_outdated(std::string_view text);

// Whether an entry's text asks the session to start it: Hidden=true or
// X-GNOME-Autostart-enabled=false turn an entry off.
bool autostart_entry_enabled(std::string_view text);

// The commands' work, for this user and this kelpa.
Result<bool> launch_at_login();
// Writes or removes the entry and answers what is on disk afterwards.
Result<bool> set_launch_at_login(bool enabled);
// Rewrites an outdated entry (see above) while the choice is on; nothing
// else is touched.
Status refresh_launch_at_login();

}  // namespace kelpa::desktop
