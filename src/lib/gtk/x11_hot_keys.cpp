#include "lib/gtk/x11_hot_keys.hpp"

#include <algorithm>

#include "lib/gtk/x11_key_codes.hpp"
#include "lib/gtk/xlib.hpp"

namespace kelpa {
namespace {

constexpr unsigned int kAllModifiers = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask |
                                       Mod4Mask | Mod5Mask;

}  // namespace

Result<std::unique_ptr<X11HotKeys>> X11HotKeys::create(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return fail("kelpa's global shortcut needs an X11 display.");
  }
  return std::make_unique<X11HotKeys>(display);
}

X11HotKeys::X11HotKeys(GdkDisplay* display)
    : display_(display),
      xdisplay_(gdk_x11_display_get_xdisplay(display)),
      root_(DefaultRootWindow(xdisplay_)),
      root_window_(gdk_screen_get_root_window(gdk_display_get_default_screen(display))),
      keymap_(gdk_keymap_get_for_display(display)) {
  read_modifier_masks();
  // Without this, a held key repeats as release + press pairs, and each
  // pair would toggle the panel.
  XkbSetDetectableAutoRepeat(xdisplay_, True, nullptr);
  gdk_window_add_filter(root_window_, &X11HotKeys::filter_event, this);
  g_signal_connect(keymap_, "keys-changed", G_CALLBACK(&X11HotKeys::keys_changed), this);
}

X11HotKeys::~X11HotKeys() {
  g_signal_handlers_disconnect_by_data(keymap_, this);
  gdk_window_remove_filter(root_window_, &X11HotKeys::filter_event, this);
  for (const Grab& grab : grabs_) ungrab(grab);
}

// Which of Mod1..Mod5 carry Alt, Super, Num Lock and Scroll Lock differs
// between keyboard maps; the usual assignment is the fallback.
void X11HotKeys::read_modifier_masks() {
  XModifierKeymap* map = XGetModifierMapping(xdisplay_);
  if (map == nullptr) return;
  ModifierMasks found{0, 0, 0, 0};
  for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
      if (keycode == 0) continue;
      const KeySym keysym = XkbKeycodeToKeysym(xdisplay_, keycode, 0, 0);
      const unsigned int mask = 1u << modifier;
      if ((keysym == XK_Alt_L || keysym == XK_Alt_R) && found.alt == 0) found.alt = mask;
      if ((keysym == XK_Super_L || keysym == XK_Super_R) && found.super == 0) found.super = mask;
      if (keysym == XK_Num_Lock && found.num_lock == 0) found.num_lock = mask;
      if (keysym == XK_Scroll_Lock && found.scroll_lock == 0) found.scroll_lock = mask;
    }
  }
  XFreeModifiermap(map);
  if (found.alt != 0) masks_.alt = found.alt;
  if (found.super != 0) masks_.super = found.super;
  masks_.num_lock = found.num_lock;
  masks_.scroll_lock = found.scroll_lock;
}

unsigned int X11HotKeys::modifier_mask(const Modifiers& modifiers) const {
  unsigned int mask = 0;
  if (modifiers.shift) mask |= ShiftMask;
  if (modifiers.control) mask |= ControlMask;
  if (modifiers.alt) mask |= masks_.alt;
  if (modifiers.super) mask |= masks_.super;
  return mask;
}

std::vector<unsigned int> X11HotKeys::lock_variants(unsigned int modifiers) const {
  const unsigned int locks[] = {LockMask, masks_.num_lock, masks_.scroll_lock};
  std::vector<unsigned int> variants = {modifiers};
  for (unsigned int lock : locks) {
    if (lock == 0) continue;
    const std::size_t count = variants.size();
    for (std::size_t i = 0; i < count; ++i) variants.push_back(variants[i] | lock);
  }
  std::ranges::sort(variants);
  const auto repeated = std::ranges::unique(variants);
  variants.erase(repeated.begin(), repeated.end());
  return variants;
}

Status X11HotKeys::grab(Grab& grab) {
  const auto keysym = keysym_for_code(grab.accelerator.code);
  const KeyCode keycode = keysym ? XKeysymToKeycode(xdisplay_, *keysym) : 0;
  if (keycode == 0) return fail(unknown_scancode_message(grab.accelerator));

  const unsigned int modifiers = modifier_mask(grab.accelerator.modifiers);
  // Grabbing a combination this client already holds would succeed and
  // silently take it from the earlier registration.
  const bool ours = std::ranges::any_of(grabs_, [&](const Grab& other) {
    return &other != &grab && other.keycode == keycode && other.modifiers == modifiers;
  });
  if (ours) return fail(hot_key_taken_message(grab.accelerator));

  grab.keycode = keycode;
  grab.modifiers = modifiers;
  grab.grabbed_states = lock_variants(modifiers);
  grab.held = false;
  gdk_x11_display_error_trap_push(display_);
  for (unsigned int state : grab.grabbed_states) {
    XGrabKey(xdisplay_, keycode, state, root_, False, GrabModeAsync, GrabModeAsync);
  }
  // Waits for the server's answer: another client's grab shows as BadAccess.
  if (gdk_x11_display_error_trap_pop(display_) != 0) {
    // Release the states that did succeed; the other client's grab stays.
    ungrab(grab);
    grab.grabbed_states.clear();
    return fail(hot_key_taken_message(grab.accelerator));
  }
  return ok_status();
}

void X11HotKeys::ungrab(const Grab& grab) {
  gdk_x11_display_error_trap_push(display_);
  for (unsigned int state : grab.grabbed_states) XUngrabKey(xdisplay_, grab.keycode, state, root_);
  // Releasing a grab cannot be refused for a key this client holds; the pop
  // still waits for the server, so the key is free for others on return.
  [[maybe_unused]] const gint error = gdk_x11_display_error_trap_pop(display_);
}

Status X11HotKeys::register_hot_key(const Accelerator& accelerator, HotKeyHandler handler) {
  Grab candidate;
  candidate.accelerator = accelerator;
  candidate.handler = std::move(handler);
  if (Status grabbed = grab(candidate); !grabbed.ok()) return grabbed;
  grabs_.push_back(std::move(candidate));
  return ok_status();
}

Status X11HotKeys::unregister_hot_key(const Accelerator& accelerator) {
  const auto it = std::ranges::find(grabs_, accelerator, &Grab::accelerator);
  if (it == grabs_.end()) return fail(describe(accelerator) + " is not registered");
  ungrab(*it);
  grabs_.erase(it);
  return ok_status();
}

bool X11HotKeys::is_registered(const Accelerator& accelerator) const {
  return std::ranges::find(grabs_, accelerator, &Grab::accelerator) != grabs_.end();
}

void X11HotKeys::keys_changed(GdkKeymap*, gpointer self) { static_cast<X11HotKeys*>(self)->regrab_all(); }

void X11HotKeys::regrab_all() {
  for (const Grab& held : grabs_) ungrab(held);
  read_modifier_masks();
  // Grabbed one by one, so each sees the ones before it.
  std::vector<Grab> previous = std::move(grabs_);
  grabs_.clear();
  for (Grab& candidate : previous) {
    candidate.keycode = 0;
    if (grab(candidate).ok()) grabs_.push_back(std::move(candidate));
  }
}

GdkFilterReturn X11HotKeys::filter_event(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  return static_cast<X11HotKeys*>(self)->on_x_event(*static_cast<XEvent*>(xevent));
}

GdkFilterReturn X11HotKeys::on_x_event(const _XEvent& event) {
  if (event.type != KeyPress && event.type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event.xkey;
  const unsigned int locks = LockMask | masks_.num_lock | masks_.scroll_lock;
  const unsigned int state = key.state & kAllModifiers & ~locks;

  for (Grab& grab : grabs_) {
    if (grab.keycode != key.keycode) continue;
    HotKeyHandler handler;
    HotKeyState reported = HotKeyState::pressed;
    if (event.type == KeyPress) {
      if (grab.modifiers != state) continue;
      if (grab.held) return GDK_FILTER_REMOVE;
      grab.held = true;
      handler = grab.handler;
    } else {
      // The modifiers may already be up when the key comes up.
      if (!grab.held) continue;
      grab.held = false;
      handler = grab.handler;
      reported = HotKeyState::released;
    }
    // A copy: the handler may unregister this very grab.
    if (handler) handler(reported);
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace kelpa
