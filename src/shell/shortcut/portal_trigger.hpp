#pragma once
// The accelerator as the desktop's shortcut portal wants it: the modifiers
// CTRL, ALT, SHIFT and LOGO, then the xkb name of the key, joined by "+"
// ("CmdOrControl+Shift+M" -> "CTRL+SHIFT+m").

#include <string>

#include "shell/shortcut/accelerator.hpp"

namespace kelpa::shell {

// Every key the accelerator parser accepts has an xkb name; an unknown code
// answers the "unknown scancode" refusal the X11 key grab gives too.
Result<std::string> portal_trigger(const Accelerator& accelerator);

}  // namespace kelpa::shell
