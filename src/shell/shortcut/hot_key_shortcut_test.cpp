/*
 * Sends requests to a shortcut over a fake hot-key service and compares both sides afterwards: the
 * answer and stored text on one, the registered combinations on the other. Many cases concern what
 * remains after a failure, where the stored text and the live hot key can differ. Later ones
 * deliver presses and releases, destroy the shortcut, and follow a JSON command through to the
 * panel window.
 */
#include "shell/shortcut/hot_key_shortcut.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/command_table.hpp"
#include "shell/desktop_shell.hpp"
#include "testing/fakes/fake_hot_keys.hpp"
#include "testing/fakes/fake_platform.hpp"
#include "shell/panel.hpp"

namespace kelpa::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Takes the value without checking for an error, so it is meant for texts known to parse.
Accelerator accel(const char* text) { return parse_accelerator(text).value(); }

class HotKeyShortcutTest : public ::testing::Test {
 protected:
  // Declared before the shortcut so that it is destroyed after it: the shortcut's destructor still
  // calls the service.
  testing::FakeHotKeys hot_keys;
  int toggles = 0;
  HotKeyShortcut shortcut{hot_keys, [this] { ++toggles; }};

  // The ASSERT leaves only this helper, not the test that called it, so the caller's later checks
  // still run after a failure.
  void expect_active(const std::string& request, const std::string& accelerator) {
    const auto answer = shortcut.sync(request);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The answer names the keys as printed on the keyboard.
    EXPECT_EQ(answer.value(), "Active: " + key_label(std::string_view(accelerator)));
  }
};

TEST_F(HotKeyShortcutTest, NothingRegisteredAtStart) {
  EXPECT_THAT(hot_keys.registered(), IsEmpty());
  EXPECT_EQ(shortcut.registered_accelerator(), std::nullopt);
}

// The hot key is compared by its keys, where "CmdOrControl" and "Ctrl" are equal. The stored text
// is compared letter by letter and keeps the spelling of the request.
TEST_F(HotKeyShortcutTest, FirstValidRequestRegistersAndStoresTheTrimmedText) {
  expect_active("  CmdOrControl+Shift+M  ", "CmdOrControl+Shift+M");
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Ctrl+Shift+M")));
  EXPECT_EQ(shortcut.registered_accelerator(), "CmdOrControl+Shift+M");
}

TEST_F(HotKeyShortcutTest, TrimsAnyUnicodeWhiteSpace) {
  // No-break space, ideographic space, line separator, tab and newline.
  expect_active("\u00a0\u3000\tCtrl+K\n\u2028", "Ctrl+K");
}

TEST_F(HotKeyShortcutTest, BlankRequestChangesNothing) {
  expect_active("Ctrl+K", "Ctrl+K");
  for (const char* blank : {"", "   ", "\u00a0\t\n"}) {
    SCOPED_TRACE(blank);
    const auto answer = shortcut.sync(blank);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Choose a shortcut first.");
  }
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Ctrl+K")));
  EXPECT_EQ(shortcut.registered_accelerator(), "Ctrl+K");
  // The counts rule out a removal followed by a new registration, which the set of registered keys
  // alone would not reveal.
  EXPECT_EQ(hot_keys.registrations(), 1);
  EXPECT_EQ(hot_keys.unregistrations(), 0);
}

TEST_F(HotKeyShortcutTest, SameTextTwiceRegistersOnce) {
  expect_active("CmdOrControl+Shift+M", "CmdOrControl+Shift+M");
  // The leading space is trimmed before the comparison with the stored text, so this counts as the
  // same request.
  expect_active(" CmdOrControl+Shift+M", "CmdOrControl+Shift+M");
  EXPECT_EQ(hot_keys.registrations(), 1);
  EXPECT_EQ(hot_keys.unregistrations(), 0);
}

TEST_F(HotKeyShortcutTest, DifferentTextReplacesThePreviousHotKey) {
  expect_active("Ctrl+K", "Ctrl+K");
  expect_active("Alt+Space", "Alt+Space");
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Alt+Space")));
  EXPECT_EQ(shortcut.registered_accelerator(), "Alt+Space");
}

// Both texts mean the same keys, but the shortcut compares spelling. The first hot key is removed
// before the second is added, which gives two registrations and one removal.
TEST_F(HotKeyShortcutTest, SameCombinationInOtherLetterCaseIsRegisteredAgain) {
  expect_active("CmdOrControl+Shift+M", "CmdOrControl+Shift+M");
  expect_active("cmdorcontrol+shift+m", "cmdorcontrol+shift+m");
  EXPECT_EQ(hot_keys.registrations(), 2);
  EXPECT_EQ(hot_keys.unregistrations(), 1);
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Ctrl+Shift+M")));
  EXPECT_EQ(shortcut.registered_accelerator(), "cmdorcontrol+shift+m");
}

TEST_F(HotKeyShortcutTest, UnreadableRequestRemovesPreviousButKeepsStoredText) {
  for (const char* unreadable : {"Ctrl+Shift", "Ctrl+M+K", "Ctrl+Foo"}) {
    SCOPED_TRACE(unreadable);
    // A new service and shortcut for each text, so that every pass starts with a live Ctrl+K to
    // lose.
    testing::FakeHotKeys keys;
    HotKeyShortcut machine(keys, [] {});
    ASSERT_TRUE(machine.sync("Ctrl+K").ok());
    const auto answer = machine.sync(unreadable);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), parse_accelerator(unreadable).error());
    EXPECT_THAT(keys.registered(), IsEmpty());
    EXPECT_EQ(machine.registered_accelerator(), "Ctrl+K");
  }
}

// Both texts parse, so the refusal comes from the service and not from the parser. Its message is
// passed on without a prefix, unlike that of a failed removal.
TEST_F(HotKeyShortcutTest, RefusedRequestAnswersTheServiceTextUnchanged) {
  hot_keys.take_elsewhere(accel("Ctrl+Alt+T"));
  hot_keys.remove_key("F24");
  expect_active("Ctrl+K", "Ctrl+K");

  auto answer = shortcut.sync("Ctrl+Alt+T");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Unable to register hotkey: KeyT");

  answer = shortcut.sync("F24");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Unable to register accelerator (unknown scancode for this key: F24).");

  // The first refused request already took Ctrl+K away; the second found no live hot key to
  // remove. The stored text survives both.
  EXPECT_THAT(hot_keys.registered(), IsEmpty());
  EXPECT_EQ(shortcut.registered_accelerator(), "Ctrl+K");
}

// Equal text is not enough to skip the registration: the hot key must also be live, and the failed
// request has removed it.
TEST_F(HotKeyShortcutTest, AfterAFailureTheStoredTextCanBeRegisteredAgain) {
  expect_active("Ctrl+K", "Ctrl+K");
  ASSERT_FALSE(shortcut.sync("Ctrl+Shift").ok());
  // The stored text equals the request, but its hot key is gone.
  expect_active("Ctrl+K", "Ctrl+K");
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Ctrl+K")));
}

TEST_F(HotKeyShortcutTest, AfterAFailureADifferentTextIsRegistered) {
  expect_active("Ctrl+K", "Ctrl+K");
  ASSERT_FALSE(shortcut.sync("Ctrl+Foo").ok());
  expect_active("F5", "F5");
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("F5")));
  EXPECT_EQ(shortcut.registered_accelerator(), "F5");
}

TEST_F(HotKeyShortcutTest, AfterAFailureAnotherFailureKeepsTheOldStoredText) {
  expect_active("Ctrl+K", "Ctrl+K");
  ASSERT_FALSE(shortcut.sync("Ctrl+Foo").ok());
  // No hot key is live by now, so this request goes straight to the parser, which refuses it for
  // its two keys.
  ASSERT_FALSE(shortcut.sync("Ctrl+K+L").ok());
  EXPECT_EQ(shortcut.registered_accelerator(), "Ctrl+K");
  EXPECT_THAT(hot_keys.registered(), IsEmpty());
}

// "Shift" has no key and fails to parse. Text is stored only after a successful registration, so
// nothing is stored here.
TEST_F(HotKeyShortcutTest, FailedFirstRequestStoresNothing) {
  ASSERT_FALSE(shortcut.sync("Shift").ok());
  EXPECT_EQ(shortcut.registered_accelerator(), std::nullopt);
  EXPECT_THAT(hot_keys.registered(), IsEmpty());
}

TEST_F(HotKeyShortcutTest, FailedUnregistrationKeepsEverything) {
  expect_active("Ctrl+K", "Ctrl+K");
  // With the removal refused, the request ends before "Alt+Space" is parsed or registered, and the
  // old hot key stays in use.
  hot_keys.fail_next_unregister("the X server went away");
  const auto answer = shortcut.sync("Alt+Space");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Couldn't clear the previous shortcut: the X server went away");
  // Never two of kelpa's hot keys at once.
  EXPECT_THAT(hot_keys.registered(), ElementsAre(accel("Ctrl+K")));
  EXPECT_EQ(shortcut.registered_accelerator(), "Ctrl+K");
}

TEST_F(HotKeyShortcutTest, SingleKeyWithoutModifiers) {
  expect_active("F5", "F5");
  // The empty braces are the modifiers with no flag set.
  EXPECT_THAT(hot_keys.registered(), ElementsAre(Accelerator{{}, "F5"}));
}

// The same handler receives both states and drops the release, so one full keystroke toggles once
// and not twice.
TEST_F(HotKeyShortcutTest, PressTogglesAndReleaseDoesNothing) {
  expect_active("CmdOrControl+Shift+M", "CmdOrControl+Shift+M");
  const Accelerator combination = accel("Ctrl+Shift+M");
  ASSERT_TRUE(hot_keys.press(combination));
  EXPECT_EQ(toggles, 1);
  ASSERT_TRUE(hot_keys.release(combination));
  EXPECT_EQ(toggles, 1);
  ASSERT_TRUE(hot_keys.press(combination));
  EXPECT_EQ(toggles, 2);
}

// The old combination is expected to reach no handler, so the single toggle counted at the end
// comes from Ctrl+L.
TEST_F(HotKeyShortcutTest, ReplacedCombinationNoLongerToggles) {
  expect_active("Ctrl+K", "Ctrl+K");
  expect_active("Ctrl+L", "Ctrl+L");
  EXPECT_FALSE(hot_keys.press(accel("Ctrl+K")));
  EXPECT_TRUE(hot_keys.press(accel("Ctrl+L")));
  EXPECT_EQ(toggles, 1);
}

TEST(HotKeyShortcutLifetime, DestroyingItGivesTheCombinationBack) {
  testing::FakeHotKeys hot_keys;
  {
    // The inner block ends the shortcut's life while the service lives on, so the service can be
    // asked afterwards.
    HotKeyShortcut shortcut{hot_keys, [] {}};
    ASSERT_TRUE(shortcut.sync("Ctrl+K").ok());
  }
  EXPECT_THAT(hot_keys.registered(), IsEmpty());
}

// The desktop app's wiring over the fake platform: the command registers the
// combination and each press toggles the panel.
TEST(HotKeyShortcutCommand, RegistersThroughTheCommandAndTogglesThePanel) {
  // Each object is built from ones declared above it, and destruction runs the other way. The
  // shortcut thus gives its hot key back while the service, the panel and the platform still
  // exist.
  testing::FakePlatform platform;
  Panel panel{platform};
  testing::FakeHotKeys hot_keys;
  HotKeyShortcut shortcut{hot_keys, [&] { panel.toggle(); }};
  DesktopShell services{panel};
  services.set_global_shortcut(&shortcut);
  commands::CommandDispatcher dispatcher{services};

  // The blanks around the combination travel through the JSON and are trimmed by the shortcut. The
  // reply body is itself JSON, hence the quotation marks in the expected text.
  const commands::Reply reply = dispatcher.dispatch_json("sync_global_shortcut", R"({"shortcut":"  CmdOrControl+Shift+M  "})");
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, R"("Active: Ctrl+Shift+M")");

  const Accelerator combination = accel("Ctrl+Shift+M");
  ASSERT_TRUE(hot_keys.press(combination));
  // The first press shows the window, the release leaves it alone and the second press hides it.
  EXPECT_TRUE(platform.window.visible);
  ASSERT_TRUE(hot_keys.release(combination));
  EXPECT_TRUE(platform.window.visible);
  ASSERT_TRUE(hot_keys.press(combination));
  EXPECT_FALSE(platform.window.visible);

  // A press while the panel window is missing is ignored.
  platform.has_window = false;
  // The hot key is still registered, so the press is delivered; the panel is then toggled with no
  // window to act on.
  EXPECT_TRUE(hot_keys.press(combination));
}

}  // namespace
}  // namespace kelpa::shell
