#include "gtk/shortcut/x11_hot_keys.hpp"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdint>

#include "gtk/shortcut/key_codes.hpp"
#include "gtk/x11/xlib.hpp"

namespace kelpa::gtk {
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
  gdk_window_add_filter(nullptr, &X11HotKeys::filter_any_event, this);
  int first_event = 0;
  int first_error = 0;
  if (!XQueryExtension(xdisplay_, "XInputExtension", &xinput_opcode_, &first_event, &first_error)) xinput_opcode_ = 0;
  unsigned int delay_ms = 0;
  unsigned int interval_ms = 0;
  if (XkbGetAutoRepeatRate(xdisplay_, XkbUseCoreKbd, &delay_ms, &interval_ms)) {
    repeat_window_ms_ = std::max(delay_ms, interval_ms) + 250;
  }
  g_signal_connect(keymap_, "keys-changed", G_CALLBACK(&X11HotKeys::keys_changed), this);
}

X11HotKeys::~X11HotKeys() {
  g_signal_handlers_disconnect_by_data(keymap_, this);
  gdk_window_remove_filter(root_window_, &X11HotKeys::filter_event, this);
  gdk_window_remove_filter(nullptr, &X11HotKeys::filter_any_event, this);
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

unsigned int X11HotKeys::modifier_mask(const shell::Modifiers& modifiers) const {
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

Status X11HotKeys::register_hot_key(const shell::Accelerator& accelerator, shell::HotKeyHandler handler) {
  Grab candidate;
  candidate.accelerator = accelerator;
  candidate.handler = std::move(handler);
  if (Status grabbed = grab(candidate); !grabbed.ok()) return grabbed;
  grabs_.push_back(std::move(candidate));
  return ok_status();
}

Status X11HotKeys::unregister_hot_key(const shell::Accelerator& accelerator) {
  const auto it = std::ranges::find(grabs_, accelerator, &Grab::accelerator);
  if (it == grabs_.end()) return fail(describe(accelerator) + " is not registered");
  ungrab(*it);
  grabs_.erase(it);
  return ok_status();
}

bool X11HotKeys::is_registered(const shell::Accelerator& accelerator) const {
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

GdkFilterReturn X11HotKeys::filter_any_event(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto& hot_keys = *static_cast<X11HotKeys*>(self);
  const XEvent& event = *static_cast<XEvent*>(xevent);
  if (!hot_keys.is_focus_out_to_grab(event)) return GDK_FILTER_CONTINUE;
  return hot_keys.hot_key_press_queued() ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

bool X11HotKeys::is_focus_out_to_grab(const _XEvent& event) const {
  if (event.type == FocusOut) return event.xfocus.mode == NotifyGrab;
  if (event.type == GenericEvent && xinput_opcode_ != 0 && event.xcookie.extension == xinput_opcode_ &&
      event.xcookie.evtype == XI_FocusOut && event.xcookie.data != nullptr) {
    return static_cast<const XIFocusOutEvent*>(event.xcookie.data)->mode == XINotifyGrab;
  }
  return false;
}

namespace {

struct QueueScan {
  const X11HotKeys* hot_keys;
  bool found = false;
};

}  // namespace

// The server handles one input event completely (the grab's focus change,
// then the key press) before it answers a request, so after a round trip
// the press that activated the grab is in the queue. The queue is only
// looked at: the predicate never takes an event out.
bool X11HotKeys::hot_key_press_queued() {
  XSync(xdisplay_, False);
  QueueScan scan{this};
  XEvent unused;
  XCheckIfEvent(
      xdisplay_, &unused,
      [](Display*, XEvent* queued, XPointer data) -> Bool {
        auto& scan_state = *reinterpret_cast<QueueScan*>(data);
        if (queued->type == KeyPress &&
            scan_state.hot_keys->grab_for_press(queued->xkey.keycode, queued->xkey.state) != nullptr) {
          scan_state.found = true;
        }
        return False;
      },
      reinterpret_cast<XPointer>(&scan));
  return scan.found;
}

const X11HotKeys::Grab* X11HotKeys::grab_for_press(unsigned int keycode, unsigned int state) const {
  const unsigned int locks = LockMask | masks_.num_lock | masks_.scroll_lock;
  const unsigned int modifiers = state & kAllModifiers & ~locks;
  for (const Grab& grab : grabs_) {
    if (grab.keycode == keycode && grab.modifiers == modifiers) return &grab;
  }
  return nullptr;
}

GdkFilterReturn X11HotKeys::on_x_event(const XEvent& event) {
  if (event.type == KeyPress) {
    auto* grab = const_cast<Grab*>(grab_for_press(event.xkey.keycode, event.xkey.state));
    if (grab == nullptr) return GDK_FILTER_CONTINUE;
    // Auto-repeat sends more presses, without releases, while the key is
    // held. A press long after the last one is a new press even when its
    // release went missing.
    const auto since_last = static_cast<std::uint32_t>(event.xkey.time - grab->last_press_time);
    const bool repeat = grab->held && since_last <= repeat_window_ms_;
    grab->held = true;
    grab->last_press_time = event.xkey.time;
    if (repeat) return GDK_FILTER_REMOVE;
    const shell::HotKeyHandler handler = grab->handler;  // the handler may unregister it
    if (handler) handler(shell::HotKeyState::pressed);
    return GDK_FILTER_REMOVE;
  }
  if (event.type == KeyRelease) {
    // The modifiers may already be up when the key comes up.
    for (Grab& grab : grabs_) {
      if (grab.keycode != event.xkey.keycode || !grab.held) continue;
      grab.held = false;
      const shell::HotKeyHandler handler = grab.handler;
      if (handler) handler(shell::HotKeyState::released);
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace kelpa::gtk
