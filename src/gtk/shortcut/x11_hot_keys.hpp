#pragma once
// System-wide hot keys on X11: each combination is a passive key grab on the
// root window, so its presses reach kelpa whichever window has the focus.
// The grab is repeated for every state of Caps Lock, Num Lock and Scroll
// Lock, which would otherwise change the modifier state and miss the grab.

#include <gdk/gdk.h>

#include <memory>
#include <vector>

#include "shell/shortcut/hot_keys.hpp"

struct _XDisplay;
union _XEvent;

namespace kelpa::gtk {

class X11HotKeys final : public shell::HotKeyService {
 public:
  // `display` must outlive the service. Fails when it is not an X11 display.
  static Result<std::unique_ptr<X11HotKeys>> create(GdkDisplay* display);

  explicit X11HotKeys(GdkDisplay* display);  // `display` must be X11
  ~X11HotKeys() override;
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  Status register_hot_key(const shell::Accelerator& accelerator, shell::HotKeyHandler handler) override;
  Status unregister_hot_key(const shell::Accelerator& accelerator) override;
  bool is_registered(const shell::Accelerator& accelerator) const override;

 private:
  struct Grab {
    shell::Accelerator accelerator;
    shell::HotKeyHandler handler;
    unsigned char keycode = 0;  // an X11 KeyCode
    unsigned int modifiers = 0;
    // Every modifier state grabbed: `modifiers` with each mix of the locks.
    std::vector<unsigned int> grabbed_states;
    // Set between a press and its release, so that auto-repeat presses of a
    // held key do not toggle again.
    bool held = false;
    unsigned long last_press_time = 0;  // X server time, milliseconds
  };

  // The X11 modifier bits of Alt, Super, Num Lock and Scroll Lock on this
  // server's keyboard map (Alt and Super default to Mod1 and Mod4).
  struct ModifierMasks {
    unsigned int alt = 1u << 3;
    unsigned int super = 1u << 6;
    unsigned int num_lock = 0;
    unsigned int scroll_lock = 0;
  };

  static GdkFilterReturn filter_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  static void keys_changed(GdkKeymap* keymap, gpointer self);
  // Activating a grab takes the keyboard focus from the focused window for
  // as long as the key is down. Passed on, that focus loss would hide the
  // panel just before the press toggles it back into view, so the focus
  // change of a hot key's own grab is dropped.
  static GdkFilterReturn filter_any_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  bool is_focus_out_to_grab(const _XEvent& event) const;
  bool hot_key_press_queued();
  // The grab that a key press activates, if any.
  const Grab* grab_for_press(unsigned int keycode, unsigned int state) const;
  // A new keyboard map can move a key to another key code or a modifier to
  // another bit: every combination is grabbed again. One that another
  // program has taken meanwhile is dropped.
  void regrab_all();
  GdkFilterReturn on_x_event(const _XEvent& event);

  void read_modifier_masks();
  unsigned int modifier_mask(const shell::Modifiers& modifiers) const;
  std::vector<unsigned int> lock_variants(unsigned int modifiers) const;
  // Looks up the key and grabs it in every lock state, filling in the grab's
  // key code and states; nothing stays grabbed on failure.
  Status grab(Grab& grab);
  void ungrab(const Grab& grab);

  GdkDisplay* display_;
  _XDisplay* xdisplay_;
  unsigned long root_;  // an X11 Window
  GdkWindow* root_window_;
  GdkKeymap* keymap_;
  ModifierMasks masks_;
  int xinput_opcode_ = 0;
  // Presses of a held key closer together than this are auto-repeat.
  unsigned int repeat_window_ms_ = 660 + 250;
  std::vector<Grab> grabs_;
};

}  // namespace kelpa::gtk
