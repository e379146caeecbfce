/*
 * Drives PortalShortcut against a fake portal and checks the helpers that decide on binding and
 * word the messages. FakePortal records each trigger and either holds the callback or answers
 * inside bind, so a test decides when an outcome arrives. Fixture joins the fake to a shortcut and
 * counts the outcome_changed calls. The usual path is a sync, an answer by index, then another
 * sync that reads the result.
 */
#include "shell/shortcut/portal_shortcut.hpp"
#include "shell/shortcut/portal_binding.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kelpa::shell {
namespace {

// Holds each bind until the test answers it, or answers at once when told.
class FakePortal final : public ShortcutPortal {
 public:
  // The trigger is recorded before any answer, so triggers counts the binds in both modes, while
  // pending grows only when the answer is held.
  void bind(const std::string& trigger, std::function<void(PortalOutcome)> done) override {
    triggers.push_back(trigger);
    if (answer_at_once) {
      done(*answer_at_once);
      return;
    }
    pending.push_back(std::move(done));
  }
  // The index follows the order of the held binds, from 0; at() throws for one that was never
  // held. The callback stays in the list, so an older request can be answered after a newer one
  // was made.
  void answer(std::size_t index, PortalOutcome outcome) { pending.at(index)(std::move(outcome)); }

  std::vector<std::string> triggers;
  std::vector<std::function<void(PortalOutcome)>> pending;
  std::optional<PortalOutcome> answer_at_once;
};

// Members are built in this order and destroyed in reverse. shortcut comes last because it keeps a
// reference to portal and its callback changes the counter.
struct Fixture {
  FakePortal portal;
  int changes = 0;
  PortalShortcut shortcut{portal, "KDE", [this] { ++changes; }};
};

TEST(PortalShortcut, AsksTheDesktopWithTheConvertedTriggerAndShowsWhatItGranted) {
  Fixture f;
  // The spaces around the text are trimmed before it is stored, so the later sync without them
  // matches the same request.
  const auto first = f.shortcut.sync("  CmdOrControl+Shift+M ");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), "Waiting for the desktop to confirm Ctrl+Shift+M\u2026");
  EXPECT_EQ(f.portal.triggers, std::vector<std::string>{"CTRL+SHIFT+m"});

  // The portal grants other keys than those asked for, and the status must show the granted ones.
  f.portal.answer(0, PortalOutcome{std::nullopt, "Ctrl+Alt+K"});
  EXPECT_EQ(f.changes, 1);
  const auto again = f.shortcut.sync("CmdOrControl+Shift+M");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), "Active: Ctrl+Alt+K");
  // Bound once: asking again does not open another dialog.
  EXPECT_EQ(f.shortcut.sync("CmdOrControl+Shift+M").value(), "Active: Ctrl+Alt+K");
  EXPECT_EQ(f.portal.triggers.size(), 1u);
}

// The outcome is already stored when bind returns, so sync gives the final answer instead of the
// waiting text, and outcome_changed is not called. The empty description makes the message fall
// back to the requested key, F5.
TEST(PortalShortcut, AnAnswerWithinBindIsTheCallsOwnAnswer) {
  Fixture f;
  f.portal.answer_at_once = PortalOutcome{std::nullopt, ""};
  EXPECT_EQ(f.shortcut.sync("F5").value(), "Active: F5");
  EXPECT_EQ(f.changes, 0);
}

TEST(PortalShortcut, FailuresSayWhatToDoAndAreAnsweredOnceBeforeAskingAgain) {
  struct Case {
    PortalFailure failure;
    const char* message;
  };
  const Case cases[] = {
      {PortalFailure::cancelled,
       "The desktop's shortcut dialog was closed without binding Ctrl+K. Choose the shortcut again to be asked once "
       "more, or bind the command \"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add "
       "Command\u2026."},
      {PortalFailure::refused,
       "The desktop refused the shortcut Ctrl+K. Try another combination, or bind the command \"kelpa --toggle\" in "
       "System Settings \u2192 Shortcuts \u2192 Add Command\u2026."},
      {PortalFailure::service_failed,
       "The desktop's shortcut service failed. To show or hide kelpa from the keyboard, bind the command "
       "\"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add Command\u2026."},
      {PortalFailure::no_interface,
       "This desktop lets no app set a global shortcut. To show or hide kelpa from the keyboard, bind the command "
       "\"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add Command\u2026."},
      {PortalFailure::nothing_bound,
       "The desktop bound no key to kelpa's shortcut. Give it one in the desktop's keyboard settings, or bind the "
       "command \"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add Command\u2026."},
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts without a request, so index 0 is that case's first bind.
    Fixture f;
    (void)f.shortcut.sync("Ctrl+K");
    f.portal.answer(0, PortalOutcome{c.failure, ""});
    // This sync reads the stored failure and marks it as answered. It binds nothing, so the count
    // reaches 2 only through the third sync.
    const auto outcome = f.shortcut.sync("Ctrl+K");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), c.message);
    // The next request for the same keys asks the desktop again.
    (void)f.shortcut.sync("Ctrl+K");
    EXPECT_EQ(f.portal.triggers.size(), 2u);
  }
}

TEST(PortalShortcut, OnlyTheNewestRequestCounts) {
  Fixture f;
  (void)f.shortcut.sync("Ctrl+A");
  (void)f.shortcut.sync("Ctrl+B");
  // Index 0 is the replaced Ctrl+A request. Its serial 1 no longer matches the current serial 2,
  // so the refusal is dropped and changes stays 0.
  f.portal.answer(0, PortalOutcome{PortalFailure::refused, ""});
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(f.shortcut.sync("Ctrl+B").value(), "Waiting for the desktop to confirm Ctrl+B\u2026");
  f.portal.answer(1, PortalOutcome{std::nullopt, "Ctrl+B"});
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.shortcut.sync("Ctrl+B").value(), "Active: Ctrl+B");
  EXPECT_EQ(f.portal.triggers, (std::vector<std::string>{"CTRL+a", "CTRL+b"}));
}

TEST(PortalShortcut, BadInputNeverReachesTheDesktop) {
  Fixture f;
  EXPECT_EQ(f.shortcut.sync("   ").error(), "Choose a shortcut first.");
  // Modifiers without a key fail before bind is called, so triggers stays empty.
  EXPECT_FALSE(f.shortcut.sync("Ctrl+Shift").ok());
  EXPECT_TRUE(f.portal.triggers.empty());
}

TEST(PortalBinding, AsksOnceForEachShortcutTheUserChooses) {
  struct Case {
    std::optional<std::string_view> remembered;
    const char* requested;
    bool current;
  };
  const Case cases[] = {
      {"CTRL+SHIFT+m", "CTRL+SHIFT+m", true},   // a plain start: nothing to ask, listed or not
      {"CTRL+SHIFT+m", "CTRL+k", false},        // the user chose other keys
      {std::nullopt, "CTRL+SHIFT+m", false},    // the first start, or bound by an older kelpa
  };
  for (const Case& c : cases) {
    EXPECT_EQ(portal_binding_is_current(c.remembered, c.requested), c.current)
        << c.remembered.value_or("(none)") << " " << c.requested;
  }
}

TEST(PortalMessages, SessionKind) {
  struct Case {
    std::optional<std::string_view> type;
    std::optional<std::string_view> wayland_display;
    SessionKind kind;
  };
  // The "tty" row shows that a non-empty type other than "wayland" gives x11; an empty type counts
  // as unset and leaves the choice to the display.
  const Case cases[] = {
      {"wayland", std::nullopt, SessionKind::wayland},
      {"wayland", "wayland-0", SessionKind::wayland},
      {"x11", "wayland-0", SessionKind::x11},
      {"tty", std::nullopt, SessionKind::x11},
      {"", "wayland-0", SessionKind::wayland},
      {std::nullopt, "wayland-0", SessionKind::wayland},
      {std::nullopt, "", SessionKind::x11},
      {std::nullopt, std::nullopt, SessionKind::x11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session_kind(c.type, c.wayland_display), c.kind)
        << c.type.value_or("(unset)") << " " << c.wayland_display.value_or("(unset)");
  }
}

TEST(PortalMessages, AdviceFollowsTheDesktop) {
  struct Case {
    const char* desktop;
    const char* advice;
  };
  const Case cases[] = {
      {"GNOME", "bind the command \"kelpa --toggle\" in Settings \u2192 Keyboard \u2192 Custom Shortcuts"},
      {"ubuntu:GNOME", "bind the command \"kelpa --toggle\" in Settings \u2192 Keyboard \u2192 Custom Shortcuts"},
      {"KDE", "bind the command \"kelpa --toggle\" in System Settings \u2192 Shortcuts \u2192 Add Command\u2026"},
      {"sway", "add \"bindsym <keys> exec kelpa --toggle\" to sway's config"},
      {"Hyprland", "add \"bind = <keys>, exec, kelpa --toggle\" to Hyprland's config"},
      // A name only contained in another is not that desktop.
      {"GNOME-Flashback-ish", "bind the command \"kelpa --toggle\" to a key in your desktop's keyboard settings"},
      {"", "bind the command \"kelpa --toggle\" to a key in your desktop's keyboard settings"},
  };
  for (const Case& c : cases) EXPECT_EQ(toggle_binding_advice(c.desktop), c.advice) << c.desktop;
}

}  // namespace
}  // namespace kelpa::shell
