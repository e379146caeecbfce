/*
 * Exercises Panel against a fake platform, checking the order of its steps, where it lands, when
 * it hides and what the commands answer. Input comes in three ways: direct calls on the panel,
 * fake tray and window events passed to ShellEventHandler, and JSON commands given to the
 * dispatcher. The effects are read back from the fake's call log, window state and sent events.
 * Tests and table cases build their own Shell, because a remembered click or an earlier hide would
 * change what the next reveal does.
 */
#include "shell/panel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/command_table.hpp"
#include "shell/desktop_shell.hpp"
#include "testing/fakes/fake_platform.hpp"
#include "shell/shell_event_handler.hpp"

namespace kelpa::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The app as the GTK shell wires it, over the fake platform.
struct Shell {
  // Members are built in this order and each one takes those above it: Panel keeps a reference to
  // the platform, so the platform must be built first and destroyed last.
  testing::FakePlatform platform;
  Panel panel{platform};
  ShellEventHandler handler{platform, panel};
  DesktopShell services{panel};
  commands::CommandDispatcher dispatcher{services};

  // The fake reports its events to this object's own handler. A copied Shell would still have its
  // platform pointing at the first one's handler, so a Shell stays where it was built.
  Shell() { platform.shell = &handler; }
};

// For the icon at 900,0 sized 24x30 and a panel 412 wide: left is 900 + (24 - 412) / 2 = 706, top
// is 0 + 30 + the gap of 10 = 40.
const std::vector<std::string> kRevealUnderIcon = {"move 706,40", "unminimize", "show", "focus",
                                                   "emit kelpa://panel-opened null"};

TEST(PanelReveal, PlacesShowsFocusesAndAnnouncesInThatOrder) {
  Shell shell;
  shell.panel.reveal();
  EXPECT_EQ(shell.platform.take_calls(), kRevealUnderIcon);
  // The monitor is looked up by the icon's own rectangle, so the panel opens on the screen that
  // shows the icon.
  EXPECT_EQ(shell.platform.window.monitor_asked_for, (PixelRect{900, 0, 24, 30}));
}

TEST(PanelReveal, WithoutIconRectangleStillShowsFocusesAndAnnounces) {
  // With no icon to go by, the panel drops at the top-right corner of the
  // primary monitor's work area; without a monitor or a size it stays put.
  struct Case {
    const char* missing;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> shown = {"unminimize", "show", "focus", "emit kelpa://panel-opened null"};
  auto moved = [&shown](const char* move) {
    std::vector<std::string> calls{move};
    calls.insert(calls.end(), shown.begin(), shown.end());
    return calls;
  };
  // The corner comes from a work area 1280 wide that starts at y 30: left is 1280 - 12 - 412 = 856
  // and top is 30 + 12 = 42. Without a monitor or a size there is nothing to compute from, so no
  // move is logged, yet the other four steps are.
  const Case cases[] = {
      {"tray", moved("move 856,42")},
      {"icon rect", moved("move 856,42")},
      {"monitor", shown},
      {"outer size", shown},
  };
  for (const Case& c : cases) {
    Shell shell;
    const std::string what = c.missing;
    if (what == "tray") shell.platform.has_tray = false;
    if (what == "icon rect") shell.platform.tray_icon.rect.reset();
    if (what == "monitor") shell.platform.window.monitor.reset();
    if (what == "outer size") shell.platform.window.size.reset();
    shell.panel.reveal();
    EXPECT_EQ(shell.platform.take_calls(), c.calls) << "missing " << c.missing;
  }
}

TEST(PanelReveal, AClickPointPlacesThePanelAndIsRememberedForLaterReveals) {
  Shell shell;
  shell.platform.tray_icon.rect.reset();  // a StatusNotifierItem has no rectangle
  // A point in the top bar: as for a 24-pixel icon centred on it.
  shell.panel.reveal(PixelPoint{1000, 15});
  // The assumed icon is the 24-pixel square from 988,3, so left is 988 - 194 = 794 and top is 3 +
  // 24 + 10 = 37.
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{794, 37}));
  EXPECT_EQ(shell.platform.window.monitor_asked_for, (PixelRect{988, 3, 24, 24}));
  // The shortcut gives no point: the last click's place.
  shell.platform.window.position.reset();
  // The recorded position was cleared first, so the check below cannot pass on the value left by
  // the first reveal.
  shell.panel.reveal();
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{794, 37}));
}

TEST(PanelReveal, AClickAtTheScreensCornerIsRememberedAfterThePointerLeaves) {
  Shell shell;
  shell.platform.tray_icon.rect.reset();
  // An icon at the very start of a top bar: believed, since the pointer is on it.
  shell.platform.window.pointer = PixelPoint{21, 15};
  // Both coordinates are below 32, so point_is_known alone would refuse this point as one inside
  // an icon at the origin. The pointer at the same spot is what makes it count.
  shell.panel.reveal(PixelPoint{21, 15});
  // The square starts at x 9, and 9 - 194 = -185 is raised to the margin of 12.
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{12, 37}));
  // Launched again from elsewhere, or by the shortcut, with the pointer away.
  shell.platform.window.pointer = PixelPoint{4, 780};
  shell.platform.window.position.reset();
  // The remembered point was accepted when it was clicked and is not tested against the pointer
  // again. Doing so would refuse it here and send the panel to the corner.
  shell.panel.reveal();
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{12, 37}));
}

TEST(PanelReveal, AnUnknownClickPointFallsBackToTheIconThenTheCorner) {
  struct Case {
    const char* name;
    PixelPoint click;
    bool icon_rect;
    PixelPoint expected;
  };
  // On this 1280-pixel screen 5000 and -3 lie outside, and (0, 0) never counts as a place. The
  // known point at 100 gives a square from x 88, and 88 - 194 = -106 is raised to 12.
  const Case cases[] = {
      {"zero point, icon rectangle", {0, 0}, true, {706, 40}},
      {"zero point, no rectangle", {0, 0}, false, {856, 42}},
      {"off the screen, no rectangle", {5000, 15}, false, {856, 42}},
      {"negative, no rectangle", {-3, 15}, false, {856, 42}},
      // A known point wins over the rectangle: the host knows where it was
      // clicked.
      {"known point, icon rectangle", {100, 15}, true, {12, 37}},
  };
  for (const Case& c : cases) {
    // A fresh panel has no remembered click. With a shared one, a case could fall back to an
    // earlier point instead of the corner.
    Shell shell;
    if (!c.icon_rect) shell.platform.tray_icon.rect.reset();
    shell.panel.reveal(c.click);
    EXPECT_EQ(shell.platform.window.position, c.expected) << c.name;
  }
}

TEST(PanelToggle, APointInTheLowerHalfRaisesThePanelAboveIt) {
  Shell shell;
  shell.platform.tray_icon.rect.reset();
  shell.panel.toggle(PixelPoint{640, 785});
  // The square starts at 628,773 and its centre is below the middle of the 800-pixel screen, so
  // the panel's bottom sits 10 above it: top is 773 - 10 - 560 = 203, left is 628 - 194 = 434.
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{434, 773 - 10 - 560}));
  shell.panel.toggle(PixelPoint{640, 785});
  EXPECT_FALSE(shell.platform.window.visible);
}

TEST(PanelReveal, EachFailingStepLeavesTheOthersRunning) {
  for (const char* step : {"move", "unminimize", "show", "focus", "emit"}) {
    Shell shell;
    shell.platform.failing = {step};
    shell.panel.reveal();
    // The failing step is in the expected list too, since the fake logs a call even when it
    // answers with a failure.
    EXPECT_EQ(shell.platform.take_calls(), kRevealUnderIcon) << "failing " << step;
  }
}

TEST(PanelReveal, UsesTheMonitorOfTheIcon) {
  Shell shell;
  shell.platform.tray_icon.rect = PixelRect{3000 + 1500, 0, 44, 24};
  shell.platform.window.monitor = MonitorInfo{{3000, 0, 2880, 1800}, {3000, 0, 2880, 1800}, 2};
  shell.platform.window.size = PixelSize{824, 1120};
  shell.panel.reveal();
  // Positions count from the origin of the whole desktop, not of the monitor: left is 4500 + (44 -
  // 824) / 2 = 4110, top is 24 + 10 = 34.
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{4110, 34}));
}

TEST(PanelToggle, TwoTogglesShowThenHideAndAnnounceOnce) {
  Shell shell;
  shell.panel.toggle();
  shell.panel.toggle();
  EXPECT_FALSE(shell.platform.window.visible);
  // Hiding sends nothing, so the count of events is the count of reveals: one here, two after the
  // third toggle.
  EXPECT_THAT(shell.platform.events_sent, ElementsAre("kelpa://panel-opened"));
  shell.panel.toggle();
  EXPECT_TRUE(shell.platform.window.visible);
  EXPECT_EQ(shell.platform.events_sent.size(), 2u);
}

TEST(PanelToggle, RevealsWhenTheVisibilityQuestionFails) {
  Shell shell;
  shell.platform.window.visible = true;
  shell.platform.failing = {"is_visible"};
  // The window is visible but cannot say so. An unknown answer counts as hidden, so the toggle
  // reveals, and the failed question is not reported as an error of the command.
  EXPECT_TRUE(shell.panel.toggle_command().ok());
  EXPECT_THAT(shell.platform.events_sent, ElementsAre("kelpa://panel-opened"));
}

TEST(PanelCommands, AnswerAMissingPanelAndAFailedHide) {
  Shell shell;
  shell.platform.has_window = false;
  for (const char* command : {"toggle_main_window", "hide_main_window"}) {
    const commands::Reply reply = shell.dispatcher.dispatch_json(command, "{}");
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.body, "kelpa could not find the main panel.") << command;
  }
  // The gesture with no panel does nothing at all.
  shell.platform.left_click_tray();
  // The log is read after both commands and the click, so it shows that none of them reached the
  // window.
  EXPECT_THAT(shell.platform.calls, IsEmpty());

  shell.platform.has_window = true;
  // The panel must be visible here, otherwise the toggle would reveal it and never meet the
  // failing hide.
  shell.platform.window.visible = true;
  shell.platform.failing = {"hide"};
  for (const char* command : {"toggle_main_window", "hide_main_window"}) {
    const commands::Reply reply = shell.dispatcher.dispatch_json(command, "{}");
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.body, "fake hide failed") << command;
  }
  // The gesture ignores the failed hide and does not reveal instead.
  shell.platform.take_calls();
  // The log was emptied just before, so its last entry belongs to this click and not to the
  // commands above.
  shell.platform.left_click_tray();
  const auto calls = shell.platform.take_calls();
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("show")));
  EXPECT_EQ(calls.back(), "hide");
}

TEST(PanelCommands, HideOnAHiddenPanelAnswersNull) {
  Shell shell;
  // Hiding what is already hidden is a success, so a caller need not ask for the state first.
  const commands::Reply reply = shell.dispatcher.dispatch_json("hide_main_window", "{}");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.body, "null");
  EXPECT_FALSE(shell.platform.window.visible);
}

TEST(PanelCommands, ToggleShowsAndAnswersNull) {
  Shell shell;
  const commands::Reply reply = shell.dispatcher.dispatch_json("toggle_main_window", "{}");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.body, "null");
  EXPECT_TRUE(shell.platform.window.visible);
}

TEST(PanelAutoHide, FocusLossHidesOnlyWhileAutoHideIsOn) {
  Shell shell;
  shell.panel.reveal();
  EXPECT_TRUE(shell.panel.auto_hide());

  ASSERT_TRUE(shell.dispatcher.dispatch_json("set_panel_auto_hide", R"({"enabled":false})").ok);
  shell.platform.focus_changed(false);
  EXPECT_TRUE(shell.platform.window.visible);

  ASSERT_TRUE(shell.dispatcher.dispatch_json("set_panel_auto_hide", R"({"enabled":true})").ok);
  // Gaining the focus leaves the panel alone; only the loss that follows hides it.
  shell.platform.focus_changed(true);
  EXPECT_TRUE(shell.platform.window.visible);
  shell.platform.focus_changed(false);
  EXPECT_FALSE(shell.platform.window.visible);
}

TEST(PanelAutoHide, IgnoresOtherWindowsAndAFailedHide) {
  Shell shell;
  shell.panel.reveal();
  // The event carries another window's label, so it says nothing about the panel's own focus.
  shell.platform.focus_changed(false, "other");
  EXPECT_TRUE(shell.platform.window.visible);

  shell.platform.failing = {"hide"};
  shell.platform.focus_changed(false);  // must not throw or reveal
  EXPECT_TRUE(shell.platform.window.visible);
}

TEST(PanelAutoHide, ArgumentMustBeABoolean) {
  Shell shell;
  const commands::Reply reply = shell.dispatcher.dispatch_json("set_panel_auto_hide", R"({"enabled":"false"})");
  EXPECT_FALSE(reply.ok);
  // The text "false" is refused rather than converted. Had it been converted, auto-hide would now
  // be off.
  EXPECT_TRUE(shell.panel.auto_hide());
}

// Only one half of a click may toggle: if press and release both did, each click would show the
// panel and hide it again.
TEST(TrayIcon, OnlyTheLeftButtonReleaseToggles) {
  const struct {
    PointerKind kind;
    MouseButton button;
    ButtonState state;
    bool toggles;
  } cases[] = {
      {PointerKind::click, MouseButton::left, ButtonState::released, true},
      {PointerKind::click, MouseButton::left, ButtonState::pressed, false},
      {PointerKind::click, MouseButton::right, ButtonState::released, false},
      {PointerKind::click, MouseButton::right, ButtonState::pressed, false},
      {PointerKind::click, MouseButton::middle, ButtonState::released, false},
      {PointerKind::double_click, MouseButton::left, ButtonState::released, false},
      {PointerKind::enter, MouseButton::left, ButtonState::released, false},
      {PointerKind::move, MouseButton::left, ButtonState::released, false},
      {PointerKind::leave, MouseButton::left, ButtonState::released, false},
  };
  // Every case starts with a hidden panel, so its visibility afterwards tells whether the event
  // toggled it.
  for (const auto& c : cases) {
    Shell shell;
    shell.platform.click_tray(c.button, c.state, c.kind);
    EXPECT_EQ(shell.platform.window.visible, c.toggles)
        << static_cast<int>(c.kind) << " " << static_cast<int>(c.button) << " " << static_cast<int>(c.state);
  }
}

TEST(TrayIcon, AClickWhosePressTookTheFocusAwayLeavesThePanelHidden) {
  Shell shell;
  shell.platform.left_click_tray();
  ASSERT_TRUE(shell.platform.window.visible);
  // Some trays take the focus on the press: auto-hide hides the panel before
  // the release arrives, and the release must not show it again.
  shell.platform.click_tray(MouseButton::left, ButtonState::pressed);
  shell.platform.focus_changed(false);
  // Going only by the visibility at this moment, the release would find the panel hidden and
  // reveal it.
  shell.platform.click_tray(MouseButton::left, ButtonState::released);
  EXPECT_FALSE(shell.platform.window.visible);
  EXPECT_EQ(shell.platform.events_sent.size(), 1u);
  // The next click shows it as usual.
  shell.platform.left_click_tray();
  EXPECT_TRUE(shell.platform.window.visible);
  EXPECT_EQ(shell.platform.events_sent.size(), 2u);
}

TEST(TrayIcon, ReleaseWithoutPressStillToggles) {
  Shell shell;
  // With no press before it, the release goes by the panel's current visibility: shown the first
  // time, hidden the second.
  shell.platform.click_tray(MouseButton::left, ButtonState::released);
  EXPECT_TRUE(shell.platform.window.visible);
  shell.platform.click_tray(MouseButton::left, ButtonState::released);
  EXPECT_FALSE(shell.platform.window.visible);
}

TEST(TrayIcon, LeftClicksToggleAndQuitEndsWithStatusZero) {
  Shell shell;
  shell.platform.left_click_tray();
  EXPECT_TRUE(shell.platform.window.visible);
  shell.platform.left_click_tray();
  EXPECT_FALSE(shell.platform.window.visible);

  shell.platform.choose_tray_menu_item("something else");
  // An unknown item id is ignored. The status stays empty until quit is called, which tells "not
  // ended" apart from ending with 0.
  EXPECT_FALSE(shell.platform.quit_status.has_value());
  shell.platform.left_click_tray();
  shell.platform.choose_tray_menu_item("quit");
  EXPECT_EQ(shell.platform.quit_status, 0);
}

TEST(TrayIcon, ActivateTogglesAtThePointAndShowKelpaOnlyShows) {
  Shell shell;
  shell.platform.tray_icon.rect.reset();
  shell.platform.activate_tray(PixelPoint{1000, 15});
  EXPECT_TRUE(shell.platform.window.visible);
  EXPECT_EQ(shell.platform.window.position, (PixelPoint{794, 37}));
  shell.platform.activate_tray(PixelPoint{1000, 15});
  EXPECT_FALSE(shell.platform.window.visible);

  // The second choice meets a visible panel and must leave it so, unlike a toggle.
  for (int i = 0; i < 2; ++i) {
    shell.platform.choose_tray_menu_item(kShowMenuItemId);
    EXPECT_TRUE(shell.platform.window.visible) << i;
  }
  EXPECT_FALSE(shell.platform.quit_status);
}

TEST(TrayIcon, AnActivateRightAfterAutoHideLeavesThePanelHidden) {
  // The host's click took the focus (auto-hide hid the panel), then its
  // Activate arrives: the click meant "hide".
  struct Case {
    const char* name;
    int ms_after_hide;
    bool shown_after;
  };
  // The limit is 400 ms and is itself outside: an Activate at 399 counts as the click that hid the
  // panel, one at 400 as a new click.
  const Case cases[] = {
      {"same click", 50, false},
      {"just inside", 399, false},
      {"a later, deliberate click", 400, true},
  };
  for (const Case& c : cases) {
    Shell shell;
    auto now = std::chrono::steady_clock::time_point{};
    // The clock reads the local variable by reference, so adding to it moves the panel's time
    // without any waiting.
    shell.panel.set_clock([&now] { return now; });
    shell.panel.reveal();
    shell.platform.focus_changed(false);
    ASSERT_FALSE(shell.platform.window.visible) << c.name;
    now += std::chrono::milliseconds(c.ms_after_hide);
    shell.platform.activate_tray(PixelPoint{1000, 15});
    EXPECT_EQ(shell.platform.window.visible, c.shown_after) << c.name;
    // The next Activate toggles as usual.
    shell.platform.activate_tray(PixelPoint{1000, 15});
    // The time has not moved since the first Activate. In the 50 ms case the second still shows
    // the panel, so one auto-hide may swallow one Activate only and must be forgotten after that.
    EXPECT_EQ(shell.platform.window.visible, !c.shown_after) << c.name;
  }
}

TEST(DesktopShell, ShortcutAndFontsAnswerClearlyUntilTheirServicesArePlugged) {
  Shell shell;
  commands::Reply reply = shell.dispatcher.dispatch_json("sync_global_shortcut", R"({"shortcut":"CmdOrControl+Shift+M"})");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.body, ::testing::HasSubstr("not available yet"));
  reply = shell.dispatcher.dispatch_json("list_system_fonts", "{}");
  EXPECT_FALSE(reply.ok);

  // A shortcut that binds whatever it is asked for.
  struct BindsAnything final : GlobalShortcut {
    Result<std::string> sync(const std::string& s) override { return "Active: " + s; }
  } shortcut;
  // The services are plugged into the same Shell that has just refused, so they take effect with
  // the next command.
  shell.services.set_global_shortcut(&shortcut);
  shell.services.set_font_source([]() -> Result<std::vector<std::string>> { return std::vector<std::string>{"Inter"}; });
  reply = shell.dispatcher.dispatch_json("sync_global_shortcut", R"({"shortcut":"Alt+K"})");
  EXPECT_TRUE(reply.ok);
  // A successful body is JSON, so the string keeps its quotes, while the failure bodies in these
  // tests are plain text.
  EXPECT_EQ(reply.body, R"("Active: Alt+K")");
  reply = shell.dispatcher.dispatch_json("list_system_fonts", "{}");
  EXPECT_EQ(reply.body, R"(["Inter"])");
}

}  // namespace
}  // namespace kelpa::shell
