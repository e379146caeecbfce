// Runs the X11 hot keys against a private Xvfb, pressing keys with xdotool
// (XTest) as a user would.
#include "gtk/shortcut/x11_hot_keys.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "gtk/x11/xlib.hpp"
#include "testing/temp_dir.hpp"
#include "testing/gtk_display.hpp"

namespace kelpa::gtk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

shell::Accelerator accel(const char* text) { return shell::parse_accelerator(text).value(); }

using testing::gtk_on_private_display;

// Another program connected to the same X server.
class OtherClient {
 public:
  // A null name makes Xlib use the DISPLAY variable. The connection is separate from GDK's, so the
  // server treats its grabs as those of another client. It is null when opening fails, which the
  // destructor allows for.
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    // Closing the connection also makes the server drop the grabs this client still holds, so a
    // test may end without ungrabbing.
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // True when the server granted the grab.
  bool grab(KeySym keysym, unsigned int modifiers) {
    return grab_keycode(XKeysymToKeycode(display_, keysym), modifiers);
  }

  bool grab_keycode(KeyCode keycode, unsigned int modifiers) {
    failed_ = false;
    // Xlib's default error handler ends the process, so a refused grab needs this one in its
    // place. The handler is process-wide, hence the previous one is put back afterwards.
    XErrorHandler previous = XSetErrorHandler(&OtherClient::note_error);
    XGrabKey(display_, keycode, modifiers, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request. The round trip brings a BadAccess in while note_error is
    // still installed; without it the error would reach the restored handler and the grab would
    // look granted.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return !failed_;
  }

  void ungrab(KeySym keysym, unsigned int modifiers) {
    XUngrabKey(display_, XKeysymToKeycode(display_, keysym), modifiers, DefaultRootWindow(display_));
    XSync(display_, False);
  }

  Display* display() { return display_; }

 private:
  static int note_error(Display*, XErrorEvent*) {
    failed_ = true;
    return 0;
  }
  // Static because an Xlib error handler gets no user data. It is shared by the instances, so
  // grab_keycode clears it before each attempt.
  static inline bool failed_ = false;
  Display* display_;
};

class X11HotKeysTest : public ::testing::Test {
 protected:
  // A skip or a fatal failure here keeps the test body from running, so hot_keys() can dereference
  // the pointer without a check. Each test gets a service of its own, with no registrations left
  // from the one before.
  void SetUp() override {
    std::string failure;
    if (!gtk_on_private_display(failure)) GTEST_SKIP() << failure;
    auto created = X11HotKeys::create(gdk_display_get_default());
    ASSERT_TRUE(created.ok()) << created.error();
    hot_keys_ = std::move(created).value();
  }

  X11HotKeys& hot_keys() { return *hot_keys_; }

  // The handler keeps a reference to `events`, so the vector must outlive each main-loop run in
  // which the hot key can fire.
  shell::HotKeyHandler recorder(std::vector<shell::HotKeyState>& events) {
    return [&events](shell::HotKeyState state) { events.push_back(state); };
  }

  static void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const auto run = testing::run_program(args);
    // A fatal assertion leaves only this helper: the calling test carries on with the failure
    // already recorded.
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  // Runs the GTK main loop until `done` holds or five seconds pass.
  static bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The round trip brings in the X events the server has already sent, so that the loop below
      // can dispatch them. That loop does not block and stops once nothing is ready.
      gdk_display_sync(gdk_display_get_default());
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  static void pump_for(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // The limit of pump_until still applies, so a duration above five seconds would be cut short.
    pump_until([&] { return std::chrono::steady_clock::now() > until; });
  }

  std::unique_ptr<X11HotKeys> hot_keys_;
};

TEST_F(X11HotKeysTest, PressAndReleaseReachTheHandler) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("CmdOrControl+Shift+M"), recorder(events)).ok());
  // Asked with another spelling than the one registered: registrations are compared as parsed
  // accelerators, not as text.
  EXPECT_TRUE(hot_keys().is_registered(accel("Ctrl+Shift+M")));
  xdotool({"key", "ctrl+shift+m"});
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
}

TEST_F(X11HotKeysTest, EachModifierAndKeyKindIsGrabbedAsWritten) {
  // Pairs the accelerator text with the keys to press, in xdotool's names. "Command" is expected
  // on the Super key, unlike "CmdOrControl", which the other tests expect on Ctrl.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Super+K", {"super+k"}},
      {"Command+K", {"super+k"}},
      {"Alt+Space", {"alt+space"}},
      {"Ctrl+Alt+Shift+F5", {"ctrl+alt+shift+F5"}},
      {"F5", {"F5"}},
      {"Ctrl+Up", {"ctrl+Up"}},
      {"Ctrl+NumpadAdd", {"ctrl+KP_Add"}},
      {"Ctrl+[", {"ctrl+bracketleft"}},
      {"Ctrl+Backquote", {"ctrl+grave"}},
      {"Ctrl+5", {"ctrl+5"}},
  };
  for (const auto& [text, keys] : cases) {
    SCOPED_TRACE(text);
    std::vector<shell::HotKeyState> events;
    const auto status = hot_keys().register_hot_key(accel(text), recorder(events));
    ASSERT_TRUE(status.ok()) << status.error();
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    xdotool(args);
    // Not fatal, so that a case that fails still reaches the unregister call below.
    EXPECT_TRUE(pump_until([&] { return events.size() >= 2; }));
    EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
    // Needed between cases: "Super+K" and "Command+K" are the same combination, so the second
    // would be refused while the first is held.
    ASSERT_TRUE(hot_keys().unregister_hot_key(accel(text)).ok());
  }
}

TEST_F(X11HotKeysTest, FiresWithCapsLockAndNumLockOn) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+M"), recorder(events)).ok());
  xdotool({"key", "Caps_Lock", "Num_Lock"});
  // With Num Lock on its usual bit, Mod2, Ctrl+Shift is 4 + 1 = 5 and the press arrives with state
  // 5 + 2 + 16 = 23. The service grabs 5, 7, 21 and 23 for this key, and grab_for_press strips the
  // lock bits to get back to 5.
  xdotool({"key", "ctrl+shift+m"});
  // Both keys toggle, so this turns the locks off again. The hot key's events are still queued,
  // but each carries the modifier state from the time of its press.
  xdotool({"key", "Caps_Lock", "Num_Lock"});
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
}

TEST_F(X11HotKeysTest, OtherModifierCombinationsOfTheKeyDoNotFire) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+M"), recorder(events)).ok());
  // These go to whatever has the focus; then the real combination, once.
  xdotool({"key", "ctrl+m", "m", "alt+shift+m", "ctrl+shift+m"});
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  // The wait above ends at the second event, so without this pause a surplus third one would go
  // unnoticed.
  pump_for(std::chrono::milliseconds(300));  // anything late would show now
  EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
}

TEST_F(X11HotKeysTest, HeldKeyPressesOnlyOnceWhileItRepeats) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+M"), recorder(events)).ok());
  // Held past the server's auto-repeat delay (660 ms by default).
  xdotool({"keydown", "ctrl+shift+m"});
  // Long enough for repeats to start. With a delay of 660 ms the service's window is 660 + 250 =
  // 910 ms, so the first repeat falls inside it and is swallowed, and each repeat restarts the
  // window.
  pump_for(std::chrono::milliseconds(1500));
  // The key comes up before its modifiers. The service matches a release by key code alone, so the
  // order does not matter to it.
  xdotool({"keyup", "m"});
  xdotool({"keyup", "ctrl+shift"});
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
}

TEST_F(X11HotKeysTest, CombinationGrabbedByAnotherProgramIsRefused) {
  OtherClient other;
  ASSERT_NE(other.display(), nullptr);
  // Only the state without locks is taken: 4 + 8 = 12. With Num Lock on Mod2 the service asks for
  // 12, 14, 28 and 30, so the server refuses the first and grants the rest, which the service must
  // then release.
  ASSERT_TRUE(other.grab(XK_t, ControlMask | Mod1Mask));

  std::vector<shell::HotKeyState> events;
  const auto status = hot_keys().register_hot_key(accel("Ctrl+Alt+T"), recorder(events));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Unable to register hotkey: KeyT");
  EXPECT_FALSE(hot_keys().is_registered(accel("Ctrl+Alt+T")));
  // The lock variants that kelpa did get were given back.
  EXPECT_TRUE(other.grab(XK_t, ControlMask | Mod1Mask | LockMask));

  other.ungrab(XK_t, ControlMask | Mod1Mask);
  other.ungrab(XK_t, ControlMask | Mod1Mask | LockMask);
  // The refused attempt left no entry behind, so the same combination can be registered once the
  // other client lets go.
  EXPECT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Alt+T"), recorder(events)).ok());
}

TEST_F(X11HotKeysTest, UnregisteringGivesTheCombinationBack) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+U"), recorder(events)).ok());
  ASSERT_TRUE(hot_keys().unregister_hot_key(accel("Ctrl+Shift+U")).ok());
  EXPECT_FALSE(hot_keys().is_registered(accel("Ctrl+Shift+U")));

  OtherClient other;
  // Asks the server itself, since is_registered only reads the service's own list. The Caps Lock
  // state is tried too, because each lock state is a separate grab.
  EXPECT_TRUE(other.grab(XK_u, ControlMask | ShiftMask));
  EXPECT_TRUE(other.grab(XK_u, ControlMask | ShiftMask | LockMask));
  other.ungrab(XK_u, ControlMask | ShiftMask);
  other.ungrab(XK_u, ControlMask | ShiftMask | LockMask);

  // A handler that was unregistered is never called.
  std::vector<shell::HotKeyState> sentinel;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+V"), recorder(sentinel)).ok());
  xdotool({"key", "ctrl+shift+u", "ctrl+shift+v"});
  // U was pressed before V and events arrive in order, so once V's pair is here, anything U could
  // cause has already been handled. No timed wait is needed.
  ASSERT_TRUE(pump_until([&] { return sentinel.size() >= 2; }));
  EXPECT_THAT(events, IsEmpty());

  const auto again = hot_keys().unregister_hot_key(accel("Ctrl+Shift+U"));
  EXPECT_FALSE(again.ok());
}

TEST_F(X11HotKeysTest, SameCombinationTwiceIsRefused) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+M"), recorder(events)).ok());
  // The server would not object to a second grab by the same client, so this refusal comes from
  // the service comparing key code and modifiers with its own list.
  const auto second = hot_keys().register_hot_key(accel("cmdorcontrol+shift+m"), recorder(events));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Unable to register hotkey: KeyM");
}

TEST_F(X11HotKeysTest, KeyMissingFromTheKeyboardMapHasNoScancode) {
  // Take F24 off the keyboard map, as on a keyboard without it.
  OtherClient other;
  const KeyCode keycode = XKeysymToKeycode(other.display(), XK_F24);
  // Zero means that no key carries F24, so there is nothing to take off.
  if (keycode != 0) {
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(other.display(), keycode, 1, &nothing, 1);
    XSync(other.display(), False);
  }
  // Let GDK's connection see the new map.
  pump_until([&] { return XKeysymToKeycode(gdk_x11_display_get_xdisplay(gdk_display_get_default()), XK_F24) == 0; });

  std::vector<shell::HotKeyState> events;
  // The code F24 does have a keysym. It is the step from keysym to key code that yields 0, which
  // gives the unknown scancode message rather than the one for a taken key.
  const auto status = hot_keys().register_hot_key(accel("F24"), recorder(events));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Unable to register accelerator (unknown scancode for this key: F24).");
}

TEST_F(X11HotKeysTest, FollowsTheKeyWhenTheKeyboardMapMovesIt) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+J"), recorder(events)).ok());

  // Move "j" to a key code that had no symbols, as a layout change would.
  OtherClient other;
  int min_keycode = 0;
  int max_keycode = 0;
  XDisplayKeycodes(other.display(), &min_keycode, &max_keycode);
  KeyCode spare = 0;
  // Searches from the highest key code down and stops at the first without a symbol. Zero can mean
  // "none found" because X11 key codes start at 8.
  for (int keycode = max_keycode; keycode >= min_keycode && spare == 0; --keycode) {
    if (XkbKeycodeToKeysym(other.display(), static_cast<KeyCode>(keycode), 0, 0) == NoSymbol) {
      spare = static_cast<KeyCode>(keycode);
    }
  }
  ASSERT_NE(spare, 0);
  // Read before the map changes, as afterwards "j" no longer leads to this key code, which the
  // last check needs.
  const KeyCode old_keycode = XKeysymToKeycode(other.display(), XK_j);
  KeySym nothing = NoSymbol;
  KeySym j = XK_j;
  // The old key has to lose the symbol as well: with "j" on two keys the lookup could go on
  // returning the old one.
  XChangeKeyboardMapping(other.display(), old_keycode, 1, &nothing, 1);
  XChangeKeyboardMapping(other.display(), spare, 1, &j, 1);
  XSync(other.display(), False);
  Display* ours = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  ASSERT_TRUE(pump_until([&] { return XKeysymToKeycode(ours, XK_j) == spare; }));
  // Gives any keys-changed signal still to come time to run, so that regrab_all has finished with
  // the final map.
  pump_for(std::chrono::milliseconds(200));

  // regrab_all keeps only the entries whose new grab succeeded, so being listed shows that the new
  // key code was granted.
  EXPECT_TRUE(hot_keys().is_registered(accel("Ctrl+Shift+J")));
  xdotool({"key", "ctrl+shift+j"});
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_THAT(events, ElementsAre(shell::HotKeyState::pressed, shell::HotKeyState::released));
  // The old key code is free again.
  EXPECT_TRUE(other.grab_keycode(old_keycode, ControlMask | ShiftMask));
}

TEST_F(X11HotKeysTest, DestroyingTheServiceReleasesItsGrabs) {
  std::vector<shell::HotKeyState> events;
  ASSERT_TRUE(hot_keys().register_hot_key(accel("Ctrl+Shift+W"), recorder(events)).ok());
  hot_keys_.reset();
  // Requests on two connections have no fixed order. This round trip makes sure the server has
  // handled the ungrabs before the other client asks.
  gdk_display_sync(gdk_display_get_default());
  OtherClient other;
  EXPECT_TRUE(other.grab(XK_w, ControlMask | ShiftMask));
}

}  // namespace
}  // namespace kelpa::gtk
