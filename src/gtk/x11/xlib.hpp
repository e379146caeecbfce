#pragma once
// Xlib for kelpa's X11 code. Xlib defines `Status` as a macro, which would
// rewrite kelpa::Status wherever it appears after this include; the macro is
// removed once Xlib's own declarations are in. Include this after gtest, whose
// names collide with Xlib's `None`.

#include <gdk/gdkx.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#undef Status
