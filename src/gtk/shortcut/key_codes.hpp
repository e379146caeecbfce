#pragma once
// W3C key-code names (KeyM, Digit5, F5, NumpadAdd, Backquote...) to the X11
// keysym of the same key on a US layout.

#include <optional>
#include <string_view>

namespace kelpa::gtk {

// The keysym as a plain number (an X11 KeySym), so that this header needs no
// X11 include.
std::optional<unsigned long> keysym_for_code(std::string_view code);

}  // namespace kelpa::gtk
