// grab-key ACCELERATOR: another X client that holds a key combination, for
// tests of what kelpa does when its shortcut is taken. Grabs the combination
// on the root window (with and without Caps Lock and Num Lock), prints
// "grabbed" and keeps it until standard input closes or it is terminated.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shell/shortcut/accelerator.hpp"
#include "gtk/shortcut/key_codes.hpp"
#include "gtk/x11/xlib.hpp"

namespace {

bool grab_failed = false;

int note_error(Display*, XErrorEvent*) {
  grab_failed = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grab-key ACCELERATOR\n");
    return 2;
  }
  const auto accelerator = kelpa::shell::parse_accelerator(argv[1]);
  if (!accelerator.ok()) {
    std::fprintf(stderr, "grab-key: %s\n", accelerator.error().c_str());
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "grab-key: cannot open the display\n");
    return 1;
  }
  const auto keysym = kelpa::gtk::keysym_for_code(accelerator->code);
  const KeyCode keycode = keysym ? XKeysymToKeycode(display, *keysym) : 0;
  if (keycode == 0) {
    std::fprintf(stderr, "grab-key: no key code for %s\n", accelerator->code.c_str());
    return 1;
  }
  unsigned int mask = 0;
  if (accelerator->modifiers.shift) mask |= ShiftMask;
  if (accelerator->modifiers.control) mask |= ControlMask;
  if (accelerator->modifiers.alt) mask |= Mod1Mask;
  if (accelerator->modifiers.super) mask |= Mod4Mask;

  XSetErrorHandler(&note_error);
  for (unsigned int locks : {0u, unsigned{LockMask}, unsigned{Mod2Mask}, unsigned{LockMask | Mod2Mask}}) {
    XGrabKey(display, keycode, mask | locks, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  }
  XSync(display, False);
  if (grab_failed) {
    std::fprintf(stderr, "grab-key: the X server refused the grab\n");
    return 1;
  }
  std::printf("grabbed\n");
  std::fflush(stdout);

  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
