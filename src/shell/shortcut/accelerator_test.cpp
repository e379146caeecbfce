/*
 * Checks the parser and the user-facing labels with tables of texts. One table pairs accepted
 * texts with the flags and code they must give, another pairs refused texts with the part that the
 * message must quote. A separate case feeds a newline to the escaping, and the last table compares
 * labels, including a text that is no accelerator.
 */
#include "shell/shortcut/accelerator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelpa::shell {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The flags left out keep their default of false. Designated initializers must follow the order in
// which Modifiers declares its members, so shift is written before control.
constexpr Modifiers kNone{};
constexpr Modifiers kControl{.control = true};
constexpr Modifiers kControlShift{.shift = true, .control = true};
constexpr Modifiers kSuper{.super = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kShift{.shift = true};

// One accepted text with the flags and the code expected from it. The code is compared exactly,
// capital letters included, although the text may use any case.
struct Accepted {
  const char* text;
  Modifiers modifiers;
  const char* code;
};

TEST(ParseAccelerator, AcceptsEveryModifierSpellingAndRecordableKey) {
  const Accepted cases[] = {
      // The default, in the stored form and the recorder's form.
      {"CmdOrControl+Shift+M", kControlShift, "KeyM"},
      {"CommandOrControl+Shift+M", kControlShift, "KeyM"},
      {"cmdorcontrol+shift+m", kControlShift, "KeyM"},
      {"COMMANDORCTRL+SHIFT+M", kControlShift, "KeyM"},
      {"CmdOrCtrl+M", kControl, "KeyM"},
      {"Control+M", kControl, "KeyM"},
      {"ctrl+M", kControl, "KeyM"},
      // Command means the logo key here, not Control.
      {"Command+M", kSuper, "KeyM"},
      {"Cmd+M", kSuper, "KeyM"},
      {"Super+M", kSuper, "KeyM"},
      {"Alt+K", kAlt, "KeyK"},
      {"Option+K", kAlt, "KeyK"},
      {"Control+Alt+Shift+F5", {.shift = true, .control = true, .alt = true}, "F5"},
      {"Super+Ctrl+Alt+Shift+A", {.shift = true, .control = true, .alt = true, .super = true}, "KeyA"},
      // Spaces around tokens are ignored.
      {" Ctrl + Shift + M ", kControlShift, "KeyM"},
      {"Ctrl\t+\tM", kControl, "KeyM"},
      // A single token is a key without modifiers.
      {"F5", kNone, "F5"},
      {"f24", kNone, "F24"},
      {"F1", kNone, "F1"},
      {"z", kNone, "KeyZ"},
      {"Shift+0", kShift, "Digit0"},
      {"Ctrl+9", kControl, "Digit9"},
      {"Ctrl+Numpad0", kControl, "Numpad0"},
      {"Ctrl+numpad9", kControl, "Numpad9"},
      {"Ctrl+NumpadAdd", kControl, "NumpadAdd"},
      {"Ctrl+NumpadSubtract", kControl, "NumpadSubtract"},
      {"Ctrl+NumpadMultiply", kControl, "NumpadMultiply"},
      {"Ctrl+NumpadDivide", kControl, "NumpadDivide"},
      {"Ctrl+NumpadDecimal", kControl, "NumpadDecimal"},
      {"Ctrl+NumpadEnter", kControl, "NumpadEnter"},
      {"Ctrl+NumpadEqual", kControl, "NumpadEqual"},
      {"Alt+Space", kAlt, "Space"},
      {"Ctrl+Enter", kControl, "Enter"},
      {"Ctrl+Tab", kControl, "Tab"},
      {"Ctrl+Escape", kControl, "Escape"},
      {"Ctrl+Backspace", kControl, "Backspace"},
      {"Ctrl+Delete", kControl, "Delete"},
      {"Ctrl+Insert", kControl, "Insert"},
      {"Ctrl+Home", kControl, "Home"},
      {"Ctrl+End", kControl, "End"},
      {"Ctrl+PageUp", kControl, "PageUp"},
      {"Ctrl+PageDown", kControl, "PageDown"},
      {"CommandOrControl+Up", kControl, "ArrowUp"},
      {"Ctrl+Down", kControl, "ArrowDown"},
      {"Ctrl+Left", kControl, "ArrowLeft"},
      {"Ctrl+Right", kControl, "ArrowRight"},
      {"Ctrl+Backquote", kControl, "Backquote"},
      {"Ctrl+Minus", kControl, "Minus"},
      {"Ctrl+Equal", kControl, "Equal"},
      {"Ctrl+Backslash", kControl, "Backslash"},
      {"Ctrl+[", kControl, "BracketLeft"},
      {"Ctrl+]", kControl, "BracketRight"},
      {"CommandOrControl+;", kControl, "Semicolon"},
      {"Ctrl+'", kControl, "Quote"},
      {"Ctrl+,", kControl, "Comma"},
      {"Ctrl+.", kControl, "Period"},
      {"Ctrl+/", kControl, "Slash"},
      // Other spellings of the same keys.
      {"Ctrl+KeyM", kControl, "KeyM"},
      {"Ctrl+Digit5", kControl, "Digit5"},
      {"Ctrl+Return", kControl, "Enter"},
      {"Ctrl+Esc", kControl, "Escape"},
      {"Ctrl+ArrowUp", kControl, "ArrowUp"},
      {"Ctrl+`", kControl, "Backquote"},
      {"Ctrl+-", kControl, "Minus"},
      {"Ctrl+=", kControl, "Equal"},
  };
  for (const auto& c : cases) {
    // The rows share the same assertion lines, so the trace is what tells which text failed.
    SCOPED_TRACE(c.text);
    const auto parsed = parse_accelerator(c.text);
    // A refusal here ends the whole test and skips the remaining rows, because the checks below
    // read the parsed value. A wrong flag or code is only recorded, and the loop goes on.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers);
    EXPECT_EQ(parsed->code, c.code);
  }
}

struct Refused {
  const char* text;
  const char* quoted_part;  // what the message must quote
};

// The quoted part depends on the fault. A missing key or an empty token is a fault of the whole
// text, so the whole text is quoted; a second key, a late modifier or an unknown name is quoted as
// that token alone.
TEST(ParseAccelerator, RefusesWithOneLineThatQuotesTheProblem) {
  const Refused cases[] = {
      // Modifiers only: no key.
      {"CmdOrControl+Shift", "\"CmdOrControl+Shift\""},
      {"Shift", "\"Shift\""},
      // Two keys.
      {"Ctrl+M+K", "\"K\""},
      {"A+B", "\"B\""},
      // A key before a modifier.
      {"M+Ctrl", "\"Ctrl\""},
      {"Ctrl+M+Shift", "\"Shift\""},
      // Empty tokens.
      {"", "\"\""},
      {"Ctrl++M", "\"Ctrl++M\""},
      {"Ctrl+M+", "\"Ctrl+M+\""},
      {"+M", "\"+M\""},
      {"Ctrl+ +M", "\"Ctrl+ +M\""},
      // Names of nothing.
      {"Ctrl+Foo", "\"Foo\""},
      {"Hyper+M", "\"Hyper\""},
      {"Ctrl+F25", "\"F25\""},
      {"Ctrl+F0", "\"F0\""},
      {"Ctrl+F05", "\"F05\""},
      {"Ctrl+Numpad10", "\"Numpad10\""},
      {"Ctrl+MM", "\"MM\""},
      {"Ctrl+é", "\"é\""},
      {"Ctrl+Shift M", "\"Shift M\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_accelerator(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error(), AnyOf(HasSubstr("invalid accelerator"), HasSubstr("unrecognized")));
    // The expected part includes its quotation marks. For "Ctrl+M+K" the K inside the quoted whole
    // text therefore does not count; the message has to name "K" by itself.
    EXPECT_THAT(parsed.error(), HasSubstr(c.quoted_part));
    EXPECT_THAT(parsed.error(), Not(HasSubstr("\n")));
  }
}

// The newline is not trimmed, so the token is the newline followed by M, which names no key. The
// message must show it as a backslash and an n, with no real line break left.
TEST(ParseAccelerator, ControlCharactersInTheTextStayOnOneLine) {
  const auto parsed = parse_accelerator("Ctrl+\nM");
  ASSERT_FALSE(parsed.ok());
  EXPECT_THAT(parsed.error(), HasSubstr("\"\\nM\""));
  EXPECT_THAT(parsed.error(), Not(HasSubstr("\n")));
}

// The row with Shift, Alt and Control shows that a label follows a fixed order of modifiers and
// not the typed one. "Control+BracketLeft" shows the code name giving way to the printed sign.
TEST(KeyLabel, NamesTheKeysAsTheKeyboardPrintsThem) {
  const struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"CmdOrControl+Shift+M", "Ctrl+Shift+M"},
      {"Super+5", "Super+5"},
      {"Alt+F4", "Alt+F4"},
      {"Control+BracketLeft", "Ctrl+["},
      {"Shift+Alt+Control+Space", "Ctrl+Alt+Shift+Space"},
      {"Ctrl+Numpad7", "Ctrl+Num 7"},
      {"Ctrl+ArrowUp", "Ctrl+Up"},
      {"not keys at all", "not keys at all"},  // shown as written
  };
  // The text is added to the failure output here, since this loop sets no trace.
  for (const auto& c : cases) EXPECT_EQ(key_label(std::string_view(c.text)), c.label) << c.text;
}

}  // namespace
}  // namespace kelpa::shell
